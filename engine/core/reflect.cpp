/*
 * Turns the fields of an object into JSON and back, one field at a time. visit() either looks a
 * field's name up in the input and hands the value to read(), or stores what write() returns; both
 * switch on the field's kind and reach integers, enums, references, lists and records through the
 * operations the Field carries. Lists go back through read() and write() for their elements, and
 * records run a nested Reflector on the same ReflectContext. A value that does not fit adds an
 * error with its path to that context and loading carries on, so success shows only in the
 * context's error list. rejectUnknown() works from the names visit() has recorded and so has to
 * come after the visits.
 */
#include "engine/core/reflect.h"

#include "engine/core/resources.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace engine {

// Only collects the message; nothing is thrown and the caller goes on. The document root has an
// empty pointer and is shown as "/", so a message reads like "a.json: /speed: expected a number".
void ReflectContext::error(std::string_view pointer, std::string_view reason) {
    errors.push_back(file + ": " + (pointer.empty() ? std::string("/") : std::string(pointer)) +
                     ": " + std::string(reason));
}

// This implementation refuses every name. The text in why matters: readReference() reports it in
// place of its own "dangling reference" message.
GameObject* ReflectContext::findObject(std::string_view, std::string& why) {
    why = "object references are not available here";
    return nullptr;
}

Asset* ReflectContext::findAsset(std::string_view name, std::string& why) {
    return Resources::loadAsset(name, why);
}

GameObject* ReflectContext::findTemplate(std::string_view name, std::string& why) {
    return Resources::loadTemplate(name, why);
}

// Refuses every index, with a reason, because readReference() reports a failed external reference
// only when why is not empty.
Object* ReflectContext::external(int, std::string& why) {
    why = "external references are only for copies";
    return nullptr;
}

Json ReflectContext::referenceTo(const GameObject* target) {
    return target ? Json(target->name()) : Json(nullptr);
}

// Written as {"asset": name}, one of the two forms readReference() takes for an asset field; null
// stands for no asset.
Json ReflectContext::referenceTo(const Asset* target) {
    return target ? Json{{"asset", target->name()}} : Json(nullptr);
}

// A component is written as a reference to the object it sits on. On loading, readRef() finds the
// component again on that object by the field's type.
Json ReflectContext::referenceTo(const Component* target) {
    return target ? referenceTo(&target->gameObject()) : Json(nullptr);
}

void Reflector::visit(const char* name, const Field& field) {
    if (mode_ == Mode::Load) {
        // Recorded before the lookup and whether or not the key is present. A missing key is no
        // error: the field simply keeps the value it had.
        visited_.push_back(name);
        auto it = in_->find(name);
        if (it != in_->end()) read(*it, field, pointer_ + "/" + name);
    } else {
        (*out_)[name] = write(field);
    }
}

// Reads one value into the memory behind the field. For plain values a mismatch is reported and
// the field keeps its old value; references differ, see readRef().
void Reflector::read(const Json& j, const Field& f, const std::string& ptr) {
    using K = Field::Kind;
    switch (f.kind) {
        case K::Bool:
            if (j.is_boolean())
                *static_cast<bool*>(f.value) = j.get<bool>();
            else
                expected(ptr, "true or false");
            return;
        case K::Integer:
            readInteger(j, f, ptr);
            return;
        case K::Float:
        case K::Double: {
            double d;
            // readFloat() has already reported the fault, so returning silently avoids a second
            // message for the same value.
            if (!readFloat(j, d, ptr)) return;
            // Beyond a float's range the conversion is undefined; "inf" stays inf.
            if (f.kind == K::Float && std::isfinite(d) &&
                std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
                expected(ptr, "a number in range");
                return;
            }
            if (f.kind == K::Float)
                *static_cast<float*>(f.value) = static_cast<float>(d);
            else
                *static_cast<double*>(f.value) = d;
            return;
        }
        case K::String:
            if (j.is_string())
                *static_cast<std::string*>(f.value) = j.get<std::string>();
            else
                expected(ptr, "a string");
            return;
        case K::Enum:
            readEnum(j, f, ptr);
            return;
        case K::Floats:
            readFloats(j, static_cast<float*>(f.value), f.count, ptr);
            return;
        case K::Rotation:
            readQuat(j, *static_cast<Quat*>(f.value), ptr);
            return;
        case K::Colour:
            readColor(j, *static_cast<Color*>(f.value), ptr);
            return;
        case K::Mask:
            readMask(j, *static_cast<LayerMask*>(f.value), ptr);
            return;
        case K::CurveKeys:
            readCurve(j, *static_cast<Curve*>(f.value), ptr);
            return;
        case K::LayerIndex:
            readLayer(j, *static_cast<int*>(f.value), ptr);
            return;
        case K::Reference:
            readRef(j, f, ptr);
            return;
        case K::List:
        case K::Array:
            readList(j, f, ptr);
            return;
        case K::Record: {
            if (!j.is_object()) {
                expected(ptr, "an object");
                return;
            }
            // A record gets its own Reflector so that its list of visited names is separate: a key
            // known to the outer object is not thereby accepted inside the record. Passing ptr
            // makes nested errors carry the full path.
            Reflector nested(j, ptr, ctx_);
            f.as<Field::RecordOps>().reflect(f.value, nested);
            // Has to follow reflect(), which fills the visited names; run earlier, it would report
            // every key of the record as unknown.
            nested.rejectUnknown();
            return;
        }
    }
}

// Goes through a double, so 3.0 is accepted as 3 while 3.5 fails the trunc test. The strings "inf"
// and "-inf" get through readFloat() but are stopped here, since neither lies between lowest and
// beyond.
void Reflector::readInteger(const Json& j, const Field& f, const std::string& ptr) {
    const auto& ops = f.as<Field::IntegerOps>();
    double d;
    if (!readFloat(j, d, ptr)) return;
    // Both bounds are powers of two, exact as doubles; the test comes
    // before the cast, which is undefined for values out of range.
    if (!(d >= ops.lowest && d < ops.beyond) || d != std::trunc(d)) {
        expected(ptr, "a whole number in range");
        return;
    }
    ops.set(f.value, d);
}

// Names are tried first when the enum has them. A whole number is accepted for a named enum as
// well, which lets a value that write() found no name for be loaded again.
void Reflector::readEnum(const Json& j, const Field& f, const std::string& ptr) {
    const auto& ops = f.as<Field::EnumOps>();
    if (ops.named && j.is_string()) {
        auto s = j.get<std::string>();
        for (std::size_t i = 0; i < ops.count; ++i)
            if (s == ops.nameAt(i)) {
                ops.set(f.value, ops.valueAt(i));
                return;
            }
        // The message lists the accepted names, so an author can correct a misspelling from the
        // error alone.
        std::string names;
        for (std::size_t i = 0; i < ops.count; ++i)
            names += std::string(names.empty() ? "" : ", ") + ops.nameAt(i);
        ctx_.error(ptr, "unknown value \"" + s + "\" (expected one of " + names + ")");
    } else if (j.is_number_integer()) {
        ops.set(f.value, j.get<int>());
    } else {
        expected(ptr, ops.named ? "an enum name" : "a whole number");
    }
}

// Resolves the reference, then stores it through the field's own operations. A JSON null and a
// reference that cannot be resolved both end in clear(), so a failed lookup does not leave the
// previous target in place.
void Reflector::readRef(const Json& j, const Field& f, const std::string& ptr) {
    const auto& ops = f.as<Field::ReferenceOps>();
    switch (ops.kind) {
        case Field::RefKind::Object: {
            GameObject* o = nullptr;
            readReference(j, ptr, ops.kind, &o);
            if (o)
                ops.resetTo(f.value, o);
            else
                ops.clear(f.value);
            return;
        }
        case Field::RefKind::Component: {
            GameObject* o = nullptr;
            // There are two results because "$ext" may yield a component directly, in which case o
            // stays null. For a name or a template, direct and o are the same object.
            Object* direct = readReference(j, ptr, ops.kind, &o);
            // The direct result is tried first. When resetTo() refuses it, the object in o, if
            // there is one, is searched for a component of the field's type.
            if (direct && ops.resetTo(f.value, direct)) return;
            if (o) {
                if (!ops.resetToComponentOf(f.value, o))
                    ctx_.error(ptr,
                               "object \"" + o->name() + "\" has no component of the field's type");
            } else {
                ops.clear(f.value);
            }
            return;
        }
        case Field::RefKind::Asset: {
            Object* a = readReference(j, ptr, ops.kind, nullptr);
            if (a && !ops.resetTo(f.value, a))
                ctx_.error(ptr, "asset is of another type than the field");
            else if (!a)
                ops.clear(f.value);
            return;
        }
    }
}

// A List takes the length of the input, while an Array is fixed and has to match f.count exactly.
// An element that does not fit is reported under its own index and the remaining elements are
// still read.
void Reflector::readList(const Json& j, const Field& f, const std::string& ptr) {
    const auto& ops = f.as<Field::ListOps>();
    if (f.kind == Field::Kind::List) {
        if (!j.is_array()) {
            expected(ptr, "a list");
            return;
        }
        // Sizes the container before the loop, because element() is asked for every index up to
        // j.size() - 1.
        ops.resize(f.value, j.size());
    } else if (!j.is_array() || j.size() != f.count) {
        expected(ptr, "a list of " + std::to_string(f.count));
        return;
    }
    // One path string for every element: a level's lists run to many
    // thousands of numbers, and a new string each was a large part of its load.
    std::string at = ptr + "/";
    // Length of the path up to and including the last slash. For "/points/" it is 8, so each pass
    // cuts the string back to that and appends the index: "/points/9", then "/points/10".
    const size_t base = at.size();
    for (size_t i = 0; i < j.size(); ++i) {
        at.resize(base);
        at += std::to_string(i);
        read(j[i], ops.element(f.value, i), at);
    }
}

// Counterpart of read(): each kind is written in a form that its reader understands, so the two
// switches have to be changed together.
Json Reflector::write(const Field& f) {
    using K = Field::Kind;
    switch (f.kind) {
        case K::Bool:
            return *static_cast<const bool*>(f.value);
        case K::Integer: {
            const auto& ops = f.as<Field::IntegerOps>();
            const int64_t v = ops.get(f.value);
            // get() returns every integer as int64_t, so a large unsigned value arrives negative.
            // Casting back restores it: -1 becomes 18446744073709551615 for a 64-bit field.
            return ops.isUnsigned ? Json(static_cast<uint64_t>(v)) : Json(v);
        }
        case K::Float:
            // Widening a float to double is exact, so reading narrows it to the same float again,
            // though the file shows more digits: 0.1f is written as 0.10000000149011612.
            return writeFloat(*static_cast<const float*>(f.value));
        case K::Double:
            return writeFloat(*static_cast<const double*>(f.value));
        case K::String:
            return *static_cast<const std::string*>(f.value);
        case K::Enum: {
            const auto& ops = f.as<Field::EnumOps>();
            const int64_t v = ops.get(f.value);
            // The first name with a matching value wins, so if two names share a value the earlier
            // one is written. A value without a name falls through to the number below.
            for (std::size_t i = 0; i < ops.count; ++i)
                if (ops.valueAt(i) == v) return ops.nameAt(i);
            return static_cast<int>(v);
        }
        case K::Floats: {
            Json a = Json::array();
            for (std::size_t i = 0; i < f.count; ++i)
                a.push_back(writeFloat(static_cast<const float*>(f.value)[i]));
            return a;
        }
        case K::Rotation: {
            const Quat& v = *static_cast<const Quat*>(f.value);
            return Json::array({v.x, v.y, v.z, v.w});
        }
        case K::Colour: {
            const Color& v = *static_cast<const Color*>(f.value);
            return Json::array({v.r, v.g, v.b, v.a});
        }
        case K::Mask:
            return writeMask(*static_cast<const LayerMask*>(f.value));
        case K::CurveKeys:
            return writeCurve(*static_cast<const Curve*>(f.value));
        case K::LayerIndex:
            return *static_cast<const int*>(f.value);
        case K::Reference: {
            const auto& ops = f.as<Field::ReferenceOps>();
            const Object* p = ops.get(f.value);
            // Null is a valid reference in the file: readReference() accepts it without an error
            // and readRef() then clears the field.
            if (!p) return nullptr;
            switch (ops.kind) {
                case Field::RefKind::Object:
                    return ctx_.referenceTo(dynamic_cast<const GameObject*>(p));
                case Field::RefKind::Component:
                    return ctx_.referenceTo(dynamic_cast<const Component*>(p));
                case Field::RefKind::Asset:
                    return ctx_.referenceTo(dynamic_cast<const Asset*>(p));
            }
            return nullptr;
        }
        case K::List:
        case K::Array: {
            const auto& ops = f.as<Field::ListOps>();
            Json a = Json::array();
            const std::size_t n = ops.size(f.value);
            for (std::size_t i = 0; i < n; ++i) a.push_back(write(ops.element(f.value, i)));
            return a;
        }
        case K::Record: {
            // Starting from an empty object means a record with no fields is written as {} and not
            // as null, which read() would refuse for a record.
            Json o = Json::object();
            Reflector nested(o, ctx_);
            f.as<Field::RecordOps>().reflect(f.value, nested);
            return o;
        }
    }
    return nullptr;
}

void Reflector::expected(const std::string& ptr, std::string_view what) {
    ctx_.error(ptr, "expected " + std::string(what));
}

// Reports each input key that was neither visited nor listed in alsoKnown, which catches misspelt
// names that visit() would silently treat as absent. It does nothing when writing. alsoKnown is
// for keys the caller accepts without visiting them.
void Reflector::rejectUnknown(std::initializer_list<std::string_view> alsoKnown) {
    if (mode_ != Mode::Load || !in_->is_object()) return;
    for (auto it = in_->begin(); it != in_->end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (auto v : visited_) known = known || v == key;
        for (auto v : alsoKnown) known = known || v == key;
        if (!known) ctx_.error(pointer_ + "/" + key, "unknown field \"" + key + "\"");
    }
}

// Vectors, rotations and colours hold finite floats only.
bool Reflector::finiteFloat(double d, const std::string& ptr) {
    // The infinity test is needed although readFloat() came first, because that function lets the
    // string "inf" through. The limit is about 3.4e38, so 1e39, a fine double, is refused here.
    if (std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max()) return true;
    expected(ptr, "a finite number in range");
    return false;
}

// Only words the message; comparing the value with lo and hi is left to the caller.
void Reflector::outOfRange(const std::string& ptr, double lo, double hi) {
    ctx_.error(ptr, fmt::format("out of range: expected a number from {} to {}", lo, hi));
}

// Returns false after reporting, so callers add no message of their own. out may have been written
// even then and is to be used only when the result is true.
bool Reflector::readFloat(const Json& j, double& out, const std::string& ptr) {
    if (j.is_number()) {
        out = j.get<double>();
        // A literal too large for a double (1e999) reads as infinite.
        if (!std::isfinite(out)) {
            expected(ptr, "a number in range");
            return false;
        }
        return true;
    }
    // JSON has no infinity; authored values say "inf" or "-inf".
    if (j.is_string()) {
        auto s = j.get<std::string>();
        // These spellings are matched exactly, including case. writeFloat() produces "inf" and
        // "-inf", so those two have to stay accepted.
        if (s == "inf" || s == "Infinity") {
            out = std::numeric_limits<double>::infinity();
            return true;
        }
        if (s == "-inf" || s == "-Infinity") {
            out = -std::numeric_limits<double>::infinity();
            return true;
        }
    }
    expected(ptr, "a number");
    return false;
}

// Takes a list of exactly n numbers or an object with axis names. Values are stored as they are
// read, so callers that need all or nothing pass a local array and copy it after success.
bool Reflector::readFloats(const Json& j, float* out, size_t n, const std::string& ptr) {
    static constexpr const char* kAxes[] = {"x", "y", "z", "w"};
    if (j.is_array() && j.size() == n) {
        for (size_t i = 0; i < n; ++i) {
            // A plain finite number needs no path; only a message would.
            if (j[i].is_number()) {
                // A number that fails the range test falls through to the slower path below, which
                // checks it again and builds the path for the message.
                const double d = j[i].get<double>();
                if (std::isfinite(d) && std::abs(d) <= std::numeric_limits<float>::max()) {
                    out[i] = static_cast<float>(d);
                    continue;
                }
            }
            double d;
            if (!readFloat(j[i], d, ptr + "/" + std::to_string(i)) ||
                !finiteFloat(d, ptr + "/" + std::to_string(i)))
                return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    if (j.is_object()) {
        for (size_t i = 0; i < n; ++i) {
            auto it = j.find(kAxes[i]);
            // An axis that is absent becomes 0 and does not keep its former value: {"x": 1} read
            // for three numbers gives 1, 0, 0.
            double d = 0;
            if (it != j.end() &&
                (!readFloat(*it, d, ptr + "/" + kAxes[i]) || !finiteFloat(d, ptr + "/" + kAxes[i])))
                return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    expected(ptr, "a list of " + std::to_string(n) + " numbers");
    return false;
}

void Reflector::readQuat(const Json& j, Quat& q, const std::string& ptr) {
    // Three numbers are Euler angles in degrees; four are x, y, z, w.
    if (j.is_array() && j.size() == 3) {
        // Read into a local array so that q stays unchanged if one of the angles is bad.
        float e[3];
        if (readFloats(j, e, 3, ptr)) q = rot::euler(e[0], e[1], e[2]);
        return;
    }
    float f[4];
    if (readFloats(j, f, 4, ptr)) {
        // The constructor takes w first while the file has it last, hence f[3] in front.
        Quat r(f[3], f[0], f[1], f[2]);
        float len = glm::length(r);
        // Stops the division below from blowing up on a rotation that is all zeros or nearly so; q
        // keeps its old value.
        if (len < 1e-6f) {
            ctx_.error(ptr, "rotation has zero length");
            return;
        }
        // Any other length is accepted and scaled to 1, so [0, 0, 0, 2] becomes the identity
        // rotation 0, 0, 0, 1.
        q = r / len;
    }
}

void Reflector::readColor(const Json& j, Color& c, const std::string& ptr) {
    if (j.is_string()) {
        auto s = j.get<std::string>();
        // Turns the two digits at position i into 0..1: "#ff8000" gives 255/255 = 1, 128/255 =
        // about 0.502 and 0. It may be called only once the string has passed the check below,
        // because stoi throws on text that has no hex digits.
        auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        // The empty test comes first because s[0] is looked at next. Only the lengths 7 and 9 fit
        // "#" plus three or four pairs, so short forms such as "#fff" are refused.
        bool ok = !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
                  s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) {
            expected(ptr, "a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return;
        }
        c = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
        return;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Filled with ones so that a colour given by three numbers is opaque.
        float f[4] = {1, 1, 1, 1};
        if (readFloats(j, f, j.size(), ptr)) c = Color(f[0], f[1], f[2], f[3]);
        return;
    }
    expected(ptr, "a colour");
}

// Accepts a number or a layer name and writes to layer only on success. readMask() depends on that
// to tell a bad entry from a good one.
void Reflector::readLayer(const Json& j, int& layer, const std::string& ptr) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        if (v < 0 || v >= kLayerCount)
            expected(ptr, "a layer 0..31");
        else
            layer = v;
        return;
    }
    if (j.is_string()) {
        int v = layers::byName(j.get<std::string>());
        if (v < 0)
            ctx_.error(ptr, "unknown layer \"" + j.get<std::string>() + "\"");
        else
            layer = v;
        return;
    }
    expected(ptr, "a layer number or name");
}

void Reflector::readMask(const Json& j, LayerMask& m, const std::string& ptr) {
    if (j.is_number_integer()) {
        // A whole number is taken as the raw 32-bit mask. The cast wraps, so -1 becomes
        // 0xffffffff.
        m = LayerMask(static_cast<uint32_t>(j.get<int64_t>()));
        return;
    }
    if (j.is_string() && (j == "all" || j == "everything")) {
        m = LayerMask::all();
        return;
    }
    if (j.is_array()) {
        LayerMask out;
        for (size_t i = 0; i < j.size(); ++i) {
            // Starts at -1, which no valid layer has, so an entry that readLayer() refused is
            // still negative afterwards and is left out.
            int layer = -1;
            readLayer(j[i], layer, ptr + "/" + std::to_string(i));
            if (layer >= 0) out = out | LayerMask::of(layer);
        }
        // The list replaces the old mask and is not added to it. Entries with errors are skipped,
        // and the valid ones still take effect.
        m = out;
        return;
    }
    expected(ptr, "a list of layers");
}

// Accepts a bare list of keys or an object holding them under "keys". The curve is built in a
// local and moved into c at the very end, so one bad key leaves the existing curve as it was.
void Reflector::readCurve(const Json& j, Curve& c, const std::string& ptr) {
    const Json* keys = &j;
    if (j.is_object()) {
        auto it = j.find("keys");
        if (it == j.end()) {
            expected(ptr, "a curve: a list of keys [time, value, inTangent, outTangent]");
            return;
        }
        keys = &*it;
    }
    if (!keys->is_array()) {
        expected(ptr, "a list of curve keys");
        return;
    }
    Curve out;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        std::string kp = ptr + "/" + std::to_string(i);
        // The zeros supply the tangents of a short key: [0.5, 1] gives time 0.5, value 1 and both
        // tangents 0.
        float f[4] = {0, 0, 0, 0};
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            if (!readFloats(k, f, k.size(), kp)) return;
        } else if (k.is_object()) {
            static constexpr const char* names[] = {"time", "value", "in", "out"};
            for (int n = 0; n < 4; ++n) {
                auto it = k.find(names[n]);
                // Any of the four names may be missing from a key object and then counts as 0.
                double d = 0;
                if (it != k.end() && !readFloat(*it, d, kp + "/" + names[n])) return;
                f[n] = static_cast<float>(d);
            }
        } else {
            expected(kp, "a key [time, value] or [time, value, inTangent, outTangent]");
            return;
        }
        out.keys().push_back({f[0], f[1], f[2], f[3]});
    }
    // Keys are appended in file order, which may be any order, so sorting has to wait until all of
    // them are in.
    out.sort();
    c = std::move(out);
}

// Resolves a null, a name, {"asset": name} or {"$ext": number} and returns the target. A null
// result means either an explicit null or a failure, which is normally reported here already.
// objectOut, which may be null, receives the target when it is a GameObject.
Object* Reflector::readReference(const Json& j, const std::string& ptr, Field::RefKind kind,
                                 GameObject** objectOut) {
    // Cleared first so that every early return leaves the caller with null and not a stale
    // pointer.
    if (objectOut) *objectOut = nullptr;
    if (j.is_null()) return nullptr;
    std::string why;
    if (j.is_string()) {
        if (kind == Field::RefKind::Asset) {
            // Assets are named by resource name, plain or as {"asset": name}.
            Asset* a = ctx_.findAsset(j.get<std::string>(), why);
            if (!a)
                ctx_.error(ptr, why.empty() ? "no asset \"" + j.get<std::string>() + "\"" : why);
            return a;
        }
        GameObject* o = ctx_.findObject(j.get<std::string>(), why);
        if (!o)
            ctx_.error(ptr,
                       why.empty() ? "dangling reference \"" + j.get<std::string>() + "\"" : why);
        if (objectOut) *objectOut = o;
        return o;
    }
    // Exactly one key is allowed; an object with anything besides "asset" or "$ext" falls through
    // to the error at the end.
    if (j.is_object() && j.size() == 1) {
        if (auto it = j.find("asset"); it != j.end() && it->is_string()) {
            std::string name = it->get<std::string>();
            if (kind == Field::RefKind::Asset) {
                Asset* a = ctx_.findAsset(name, why);
                if (!a) ctx_.error(ptr + "/asset", why.empty() ? "no asset \"" + name + "\"" : why);
                return a;
            }
            // An object or component field naming a resource means a template's root.
            GameObject* t = ctx_.findTemplate(name, why);
            if (!t) ctx_.error(ptr + "/asset", why.empty() ? "no template \"" + name + "\"" : why);
            if (objectOut) *objectOut = t;
            return t;
        }
        if (auto it = j.find("$ext"); it != j.end() && it->is_number_integer()) {
            Object* o = ctx_.external(it->get<int>(), why);
            // Unlike the other forms, this stays silent when external() gives no reason, so a
            // context can decline a reference without causing an error.
            if (!o && !why.empty()) ctx_.error(ptr, why);
            // The external target may be a component or another kind of object; the cast then
            // gives null and only the return value carries it.
            if (objectOut) *objectOut = dynamic_cast<GameObject*>(o);
            return o;
        }
    }
    // Reached by every other shape, including {"asset": 5}, where the key is right but its value
    // is not a string.
    expected(ptr, "a reference: an object path, {\"asset\": name} or null");
    return nullptr;
}

// JSON numbers cannot express infinity or NaN. Infinities become the strings that readFloat()
// understands; NaN has no such string and is written as 0, so it does not survive a save.
Json Reflector::writeFloat(double v) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    if (std::isnan(v)) return 0;
    return v;
}

// Always writes the four-number form of a key, tangents included, and never the short one.
Json Reflector::writeCurve(const Curve& c) {
    Json a = Json::array();
    for (auto& k : c.keys())
        a.push_back(Json::array({writeFloat(k.time), writeFloat(k.value), writeFloat(k.inTangent),
                                 writeFloat(k.outTangent)}));
    return a;
}

// Written as a list of layer numbers in rising order: a mask with layers 0 and 5 becomes [0, 5],
// and an empty mask becomes []. readMask() rebuilds the mask from that list.
Json Reflector::writeMask(LayerMask m) {
    Json a = Json::array();
    for (int i = 0; i < kLayerCount; ++i)
        if (m.contains(i)) a.push_back(i);
    return a;
}

}  // namespace engine
