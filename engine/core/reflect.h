#pragma once
// One reflection function per type visits its authored fields:
//
//   void reflect(Reflector& r) override {
//       r("MaxMotorTorque", MaxMotorTorque);
//       r("Wheels", Wheels);
//   }
//
// The same function loads a content file, saves an object (for cloning and
// the debug dump), and so spawning, cloning and loading can never disagree
// about which fields exist. Field kinds: numbers, bools, strings, enums by
// name, vectors, rotations, colours, layer masks, curves, references,
// lists and nested records that have a reflect function of their own.
//
// This header is the interface only: each field reaches the reflector as a
// Field (its kind, its address and a few operations made here from its
// type), and the JSON reading and writing lives in reflect.cpp with the
// content code, so a component's source never parses the JSON library.

#include "engine/core/asset.h"
#include "engine/core/curve.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

/// The content code's JSON value; complete only where content/json.h is included.
using Json = nlohmann::json;

class Reflector;

/// Names of an enum's values, found by argument-dependent lookup:
///   inline auto enumEntries(Gear) { return std::span(kGearNames); }
template <class E>
struct EnumEntry {
    E value;
    const char* name;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    enumEntries(e);
};

template <class T>
concept Reflectable = requires(T& t, Reflector& r) {
    t.reflect(r);
};

/// A template's root object, read as one of its components only where the
/// component class is known; lets a lower module name a template of a class
/// that lives in a higher one.
template <class T>
struct PrefabRef {
    Ref<GameObject> object;
    template <class U = T>
    U* get() const {
        GameObject* o = object.get();
        return o ? o->template getComponent<U>() : nullptr;
    }
    explicit operator bool() const { return static_cast<bool>(object); }
};

template <class T>
struct IsPrefabRef : std::false_type {};
template <class T>
struct IsPrefabRef<PrefabRef<T>> : std::true_type {};

/// What a load or save needs from its surroundings: where references point,
/// and where errors go.
class ReflectContext {
public:
    virtual ~ReflectContext() = default;

    std::string file;
    std::vector<std::string> errors;
    void error(std::string_view pointer, std::string_view reason);

    // Loading. An empty `why` with a null result means "no such object".
    virtual GameObject* findObject(std::string_view path, std::string& why);
    virtual Asset* findAsset(std::string_view name, std::string& why);
    virtual GameObject* findTemplate(std::string_view name, std::string& why);
    virtual Object* external(int index, std::string& why);

    // Saving: the JSON that stands for a reference.
    virtual Json referenceTo(const GameObject* target);
    virtual Json referenceTo(const Asset* target);
    /// By default the component's object; a copy keeps the exact component
    /// when it lies outside the copied tree.
    virtual Json referenceTo(const Component* target);
};

/// One field as the reflector sees it: its kind, its address, and for the
/// kinds that need them the operations of its C++ type.
struct Field {
    enum class Kind : uint8_t {
        Bool,
        Integer,
        Float,
        Double,
        String,
        Enum,
        Floats,  ///< Vec2, Vec3, Vec4: `count` floats in a row
        Rotation,
        Colour,
        Mask,
        CurveKeys,
        LayerIndex,
        Reference,
        List,   ///< std::vector
        Array,  ///< std::array of `count`
        Record,
    };
    enum class RefKind : uint8_t { Object, Component, Asset };

    struct IntegerOps {
        double lowest;  ///< both bounds exact as doubles; in range: lowest <= v < beyond
        double beyond;
        bool isUnsigned;
        void (*set)(void* field, double value);
        int64_t (*get)(const void* field);  ///< unsigned values as their bits
    };
    struct EnumOps {
        bool named;
        std::size_t count;
        const char* (*nameAt)(std::size_t i);
        int64_t (*valueAt)(std::size_t i);
        int64_t (*get)(const void* field);
        void (*set)(void* field, int64_t value);
    };
    struct ReferenceOps {
        RefKind kind;
        const Object* (*get)(const void* field);
        /// Points the field at `target` when it is of the field's type; false if not.
        bool (*resetTo)(void* field, Object* target);
        /// Component fields: points at the object's component of the type; false if none.
        bool (*resetToComponentOf)(void* field, GameObject* object);
        void (*clear)(void* field);
    };
    struct ListOps {
        std::size_t (*size)(const void* field);
        void (*resize)(void* field, std::size_t n);  ///< null for fixed arrays
        Field (*element)(void* field, std::size_t i);
    };
    struct RecordOps {
        void (*reflect)(void* field, Reflector& r);
    };

    Kind kind;
    void* value;
    std::size_t count = 0;
    const void* ops = nullptr;  ///< one of the *Ops above, by kind

    template <class O>
    const O& as() const {
        return *static_cast<const O*>(ops);
    }
};

template <class T>
Field fieldOf(T& v);

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Item = T;
};
template <class T>
struct IsArray : std::false_type {};
template <class T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {
    using Item = T;
    static constexpr size_t size = N;
};

template <class T>
inline const Field::IntegerOps kIntegerOps{
    static_cast<double>(std::numeric_limits<T>::lowest()),
    static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0, std::is_unsigned_v<T>,
    [](void* f, double v) { *static_cast<T*>(f) = static_cast<T>(v); },
    [](const void* f) { return static_cast<int64_t>(*static_cast<const T*>(f)); }};

template <class E>
inline const Field::EnumOps kEnumOps{
    NamedEnum<E>,
    [] {
        if constexpr (NamedEnum<E>)
            return static_cast<std::size_t>(std::size(enumEntries(E{})));
        else
            return std::size_t{0};
    }(),
    [](std::size_t i) -> const char* {
        if constexpr (NamedEnum<E>)
            return std::data(enumEntries(E{}))[i].name;
        else
            return nullptr;
    },
    [](std::size_t i) -> int64_t {
        if constexpr (NamedEnum<E>)
            return static_cast<int64_t>(std::data(enumEntries(E{}))[i].value);
        else
            return 0;
    },
    [](const void* f) { return static_cast<int64_t>(*static_cast<const E*>(f)); },
    [](void* f, int64_t v) { *static_cast<E*>(f) = static_cast<E>(v); }};

template <class T>
inline const Field::ReferenceOps kReferenceOps{
    std::is_same_v<T, GameObject>     ? Field::RefKind::Object
    : std::is_base_of_v<Component, T> ? Field::RefKind::Component
                                      : Field::RefKind::Asset,
    [](const void* f) -> const Object* { return static_cast<const Ref<T>*>(f)->get(); },
    [](void* f, Object* target) {
        T* t = dynamic_cast<T*>(target);
        static_cast<Ref<T>*>(f)->reset(t);
        return t != nullptr;
    },
    [](void* f, GameObject* o) {
        if constexpr (std::is_base_of_v<Component, T>) {
            T* c = o ? o->getComponent<T>() : nullptr;
            static_cast<Ref<T>*>(f)->reset(c);
            return c != nullptr;
        } else {
            return false;
        }
    },
    [](void* f) { static_cast<Ref<T>*>(f)->reset(); }};

template <class V>
inline const Field::ListOps kListOps{
    [](const void* f) { return static_cast<const V*>(f)->size(); },
    [] {
        if constexpr (IsVector<V>::value)
            return +[](void* f, std::size_t n) {
                auto* v = static_cast<V*>(f);
                v->clear();
                v->resize(n);
            };
        else
            return static_cast<void (*)(void*, std::size_t)>(nullptr);
    }(),
    [](void* f, std::size_t i) { return fieldOf((*static_cast<V*>(f))[i]); }};

template <class T>
inline const Field::RecordOps kRecordOps{
    [](void* f, Reflector& r) { static_cast<T*>(f)->reflect(r); }};

}  // namespace detail

/// The field view of a reflected value; a type that cannot be reflected
/// stops the build here.
template <class T>
Field fieldOf(T& v) {
    using K = Field::Kind;
    if constexpr (std::is_same_v<T, bool>) {
        return {K::Bool, &v};
    } else if constexpr (std::is_integral_v<T>) {
        return {K::Integer, &v, 0, &detail::kIntegerOps<T>};
    } else if constexpr (std::is_same_v<T, float>) {
        return {K::Float, &v};
    } else if constexpr (std::is_same_v<T, double>) {
        return {K::Double, &v};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {K::String, &v};
    } else if constexpr (std::is_enum_v<T>) {
        return {K::Enum, &v, 0, &detail::kEnumOps<T>};
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Vec4>) {
        return {K::Floats, &v[0], static_cast<std::size_t>(T::length())};
    } else if constexpr (std::is_same_v<T, Quat>) {
        return {K::Rotation, &v};
    } else if constexpr (std::is_same_v<T, Color>) {
        return {K::Colour, &v};
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        return {K::Mask, &v};
    } else if constexpr (std::is_same_v<T, Curve>) {
        return {K::CurveKeys, &v};
    } else if constexpr (std::is_same_v<T, Layer>) {
        return {K::LayerIndex, &v.value};
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        static_assert(std::is_same_v<Target, GameObject> || std::is_base_of_v<Component, Target> ||
                          std::is_base_of_v<Asset, Target>,
                      "Ref fields point at objects, components or assets");
        return {K::Reference, &v, 0, &detail::kReferenceOps<Target>};
    } else if constexpr (IsPrefabRef<T>::value) {
        return fieldOf(v.object);
    } else if constexpr (detail::IsVector<T>::value) {
        static_assert(!std::is_same_v<typename detail::IsVector<T>::Item, bool>,
                      "a list of bools cannot be reflected");
        return {K::List, &v, 0, &detail::kListOps<T>};
    } else if constexpr (detail::IsArray<T>::value) {
        return {K::Array, &v, detail::IsArray<T>::size, &detail::kListOps<T>};
    } else if constexpr (Reflectable<T>) {
        return {K::Record, &v, 0, &detail::kRecordOps<T>};
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

class Reflector {
public:
    enum class Mode { Load, Save };

    /// Reads fields from `in`, an object at JSON pointer `pointer`.
    Reflector(const Json& in, std::string pointer, ReflectContext& ctx)
        : mode_(Mode::Load), in_(&in), pointer_(std::move(pointer)), ctx_(ctx) {}
    /// Writes fields into `out`.
    Reflector(Json& out, ReflectContext& ctx) : mode_(Mode::Save), out_(&out), ctx_(ctx) {}

    Mode mode() const { return mode_; }
    bool loading() const { return mode_ == Mode::Load; }
    ReflectContext& context() { return ctx_; }
    const std::string& pointer() const { return pointer_; }

    template <class T>
    Reflector& operator()(const char* name, T& value) {
        visit(name, fieldOf(value));
        return *this;
    }
    /// A field the code relies on staying within [lo, hi] (a size, a count, a
    /// mass): a value outside is a load error and the field keeps its value.
    /// For vectors every component is checked.
    template <class T, class L>
    Reflector& operator()(const char* name, T& value, L lo, L hi) {
        if (mode_ != Mode::Load) return (*this)(name, value);
        T read = value;
        const size_t errorsBefore = ctx_.errors.size();
        (*this)(name, read);
        if (ctx_.errors.size() != errorsBefore) return *this;
        bool inside = true;
        if constexpr (std::is_arithmetic_v<T>) {
            inside = read >= lo && read <= hi;
        } else {
            for (int i = 0; i < T::length(); ++i) inside = inside && read[i] >= lo && read[i] <= hi;
        }
        if (inside)
            value = read;
        else
            outOfRange(pointer_ + "/" + name, static_cast<double>(lo), static_cast<double>(hi));
        return *this;
    }
    /// Loads or saves one named field.
    void visit(const char* name, const Field& field);

    /// After a load: every key of the object must have been visited.
    void rejectUnknown(std::initializer_list<std::string_view> alsoKnown = {});

    /// Reads one value from `j` (the content code's entry points).
    void read(const Json& j, const Field& field, const std::string& ptr);
    template <class T>
    void read(const Json& j, T& v, const std::string& ptr) {
        read(j, fieldOf(v), ptr);
    }
    /// The JSON of one value.
    Json write(const Field& field);

private:
    bool readFloat(const Json& j, double& out, const std::string& ptr);
    bool readFloats(const Json& j, float* out, size_t n, const std::string& ptr);
    void readInteger(const Json& j, const Field& f, const std::string& ptr);
    void readEnum(const Json& j, const Field& f, const std::string& ptr);
    void readQuat(const Json& j, Quat& q, const std::string& ptr);
    void readColor(const Json& j, Color& c, const std::string& ptr);
    void readMask(const Json& j, LayerMask& m, const std::string& ptr);
    void readCurve(const Json& j, Curve& c, const std::string& ptr);
    void readLayer(const Json& j, int& layer, const std::string& ptr);
    void readRef(const Json& j, const Field& f, const std::string& ptr);
    void readList(const Json& j, const Field& f, const std::string& ptr);
    Object* readReference(const Json& j, const std::string& ptr, Field::RefKind kind,
                          GameObject** objectOut);
    static Json writeFloat(double v);
    static Json writeCurve(const Curve& c);
    static Json writeMask(LayerMask m);
    void expected(const std::string& ptr, std::string_view what);
    void outOfRange(const std::string& ptr, double lo, double hi);
    bool finiteFloat(double d, const std::string& ptr);

    Mode mode_;
    const Json* in_ = nullptr;
    Json* out_ = nullptr;
    std::string pointer_;
    ReflectContext& ctx_;
    std::vector<std::string_view> visited_;
};

}  // namespace engine
