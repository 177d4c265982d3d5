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

#include "engine/core/asset.h"
#include "engine/core/curve.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

using Json = nlohmann::json;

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
        if (mode_ == Mode::Load) {
            visited_.push_back(name);
            auto it = in_->find(name);
            if (it != in_->end()) read(*it, value, pointer_ + "/" + name);
        } else {
            (*out_)[name] = write(value);
        }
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

    /// After a load: every key of the object must have been visited.
    void rejectUnknown(std::initializer_list<std::string_view> alsoKnown = {});

    template <class T>
    void read(const Json& j, T& v, const std::string& ptr);
    template <class T>
    Json write(const T& v);

private:
    bool readFloat(const Json& j, double& out, const std::string& ptr);
    bool readFloats(const Json& j, float* out, size_t n, const std::string& ptr);
    void readQuat(const Json& j, Quat& q, const std::string& ptr);
    void readColor(const Json& j, Color& c, const std::string& ptr);
    void readMask(const Json& j, LayerMask& m, const std::string& ptr);
    void readCurve(const Json& j, Curve& c, const std::string& ptr);
    void readLayer(const Json& j, int& layer, const std::string& ptr);
    Object* readReference(const Json& j, const std::string& ptr, int kind, GameObject** objectOut);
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

    template <class T>
    friend struct RefIo;
};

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

namespace detail {
enum RefKind { kRefObject = 0, kRefComponent = 1, kRefAsset = 2 };
}

template <class T>
void Reflector::read(const Json& j, T& v, const std::string& ptr) {
    if constexpr (std::is_same_v<T, bool>) {
        if (j.is_boolean())
            v = j.get<bool>();
        else
            expected(ptr, "true or false");
    } else if constexpr (std::is_integral_v<T>) {
        double d;
        if (!readFloat(j, d, ptr)) return;
        // Both bounds are powers of two, exact as doubles; the test comes
        // before the cast, which is undefined for values out of range.
        constexpr double lo = static_cast<double>(std::numeric_limits<T>::lowest());
        constexpr double hi = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
        if (!(d >= lo && d < hi) || d != std::trunc(d)) {
            expected(ptr, "a whole number in range");
            return;
        }
        v = static_cast<T>(d);
    } else if constexpr (std::is_floating_point_v<T>) {
        double d;
        if (!readFloat(j, d, ptr)) return;
        // Beyond the field's range the conversion is undefined; "inf" stays inf.
        if (std::isfinite(d) && std::abs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
            expected(ptr, "a number in range");
            return;
        }
        v = static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_string())
            v = j.get<std::string>();
        else
            expected(ptr, "a string");
    } else if constexpr (NamedEnum<T>) {
        if (j.is_string()) {
            auto s = j.get<std::string>();
            for (const auto& e : enumEntries(T{}))
                if (s == e.name) {
                    v = e.value;
                    return;
                }
            std::string names;
            for (const auto& e : enumEntries(T{}))
                names += std::string(names.empty() ? "" : ", ") + e.name;
            ctx_.error(ptr, "unknown value \"" + s + "\" (expected one of " + names + ")");
        } else if (j.is_number_integer()) {
            v = static_cast<T>(j.get<int>());
        } else {
            expected(ptr, "an enum name");
        }
    } else if constexpr (std::is_enum_v<T>) {
        if (j.is_number_integer())
            v = static_cast<T>(j.get<int>());
        else
            expected(ptr, "a whole number");
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Vec4>) {
        readFloats(j, &v[0], static_cast<size_t>(T::length()), ptr);
    } else if constexpr (std::is_same_v<T, Quat>) {
        readQuat(j, v, ptr);
    } else if constexpr (std::is_same_v<T, Color>) {
        readColor(j, v, ptr);
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        readMask(j, v, ptr);
    } else if constexpr (std::is_same_v<T, Curve>) {
        readCurve(j, v, ptr);
    } else if constexpr (std::is_same_v<T, Layer>) {
        readLayer(j, v.value, ptr);
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        if constexpr (std::is_same_v<Target, GameObject>) {
            GameObject* o = nullptr;
            readReference(j, ptr, detail::kRefObject, &o);
            v.reset(o);
        } else if constexpr (std::is_base_of_v<Component, Target>) {
            GameObject* o = nullptr;
            Object* direct = readReference(j, ptr, detail::kRefComponent, &o);
            if (auto* c = dynamic_cast<Target*>(direct)) {
                v.reset(c);
            } else if (o) {
                Target* c = o->getComponent<Target>();
                if (!c)
                    ctx_.error(ptr,
                               "object \"" + o->name() + "\" has no component of the field's type");
                v.reset(c);
            } else {
                v.reset();
            }
        } else {
            static_assert(std::is_base_of_v<Asset, Target>,
                          "Ref fields point at objects, components or assets");
            Object* a = readReference(j, ptr, detail::kRefAsset, nullptr);
            auto* t = dynamic_cast<Target*>(a);
            if (a && !t) ctx_.error(ptr, "asset is of another type than the field");
            v.reset(t);
        }
    } else if constexpr (IsPrefabRef<T>::value) {
        read(j, v.object, ptr);
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            expected(ptr, "a list");
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) read(j[i], v[i], ptr + "/" + std::to_string(i));
    } else if constexpr (IsArray<T>::value) {
        if (!j.is_array() || j.size() != IsArray<T>::size) {
            expected(ptr, "a list of " + std::to_string(IsArray<T>::size));
            return;
        }
        for (size_t i = 0; i < j.size(); ++i) read(j[i], v[i], ptr + "/" + std::to_string(i));
    } else if constexpr (Reflectable<T>) {
        if (!j.is_object()) {
            expected(ptr, "an object");
            return;
        }
        Reflector nested(j, ptr, ctx_);
        v.reflect(nested);
        nested.rejectUnknown();
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

template <class T>
Json Reflector::write(const T& cv) {
    T& v = const_cast<T&>(cv);  // reflect functions take fields by reference
    if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> ||
                  std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_floating_point_v<T>) {
        return writeFloat(v);
    } else if constexpr (NamedEnum<T>) {
        for (const auto& e : enumEntries(T{}))
            if (e.value == v) return e.name;
        return static_cast<int>(v);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int>(v);
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                         std::is_same_v<T, Vec4>) {
        Json a = Json::array();
        for (int i = 0; i < T::length(); ++i) a.push_back(writeFloat(v[i]));
        return a;
    } else if constexpr (std::is_same_v<T, Quat>) {
        return Json::array({v.x, v.y, v.z, v.w});
    } else if constexpr (std::is_same_v<T, Color>) {
        return Json::array({v.r, v.g, v.b, v.a});
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        return writeMask(v);
    } else if constexpr (std::is_same_v<T, Curve>) {
        return writeCurve(v);
    } else if constexpr (std::is_same_v<T, Layer>) {
        return v.value;
    } else if constexpr (IsRef<T>::value) {
        using Target = typename IsRef<T>::Target;
        auto* p = v.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<Target, GameObject>)
            return ctx_.referenceTo(p);
        else if constexpr (std::is_base_of_v<Component, Target>)
            return ctx_.referenceTo(static_cast<const Component*>(p));
        else
            return ctx_.referenceTo(static_cast<const Asset*>(p));
    } else if constexpr (IsPrefabRef<T>::value) {
        return write(v.object);
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        Json a = Json::array();
        for (auto& item : v) a.push_back(write(item));
        return a;
    } else if constexpr (Reflectable<T>) {
        Json o = Json::object();
        Reflector nested(o, ctx_);
        v.reflect(nested);
        return o;
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
}

}  // namespace engine
