#pragma once
// Component and asset classes with every kind of authored field, and a
// throw-away content folder, for the content file tests.

#include "engine/core/component_registry.h"
#include "engine/core/content.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace ct {

using namespace engine;

enum class Drive { Front, Rear, All };
inline constexpr EnumEntry<Drive> kDriveNames[] = {
    {Drive::Front, "Front"}, {Drive::Rear, "Rear"}, {Drive::All, "All"}};
inline auto enumEntries(Drive) {
    return std::span(kDriveNames);
}

/// A nested record in a list.
struct Stop {
    std::string Label;
    Vec3 At{0, 0, 0};  ///< m
    float Wait = 0;    ///< s
    void reflect(Reflector& r) {
        r("Label", Label);
        r("At", At);
        r("Wait", Wait);
    }
};

struct Tuning : Asset {
    static inline int made = 0;
    Tuning() { ++made; }
    float Grip = 1;
    int Level = 0;
    void reflect(Reflector& r) override {
        r("Grip", Grip);
        r("Level", Level);
    }
};

struct Marker : Component {
    int Id = 0;
    void reflect(Reflector& r) override { r("Id", Id); }
};

/// One field of every kind.
struct Kitchen : Component {
    static inline int created = 0, removed = 0;
    float Speed = 0;
    int Count = 0;
    bool Flag = false;
    std::string Label;
    Drive DriveMode = Drive::Front;
    Vec3 Offset{0, 0, 0};
    Quat TiltEuler = rot::identity;
    Quat TiltXyzw = rot::identity;
    Color Tint;
    Color TintHex;
    LayerMask MaskNumbers;
    LayerMask MaskNames;
    Curve Response;
    Ref<GameObject> Other;
    Ref<GameObject> Home;
    Ref<Marker> Target;
    Ref<Tuning> Settings;
    std::vector<Stop> Route;
    float Width = 1;    ///< m, a size the code relies on: 0.5 to 100
    Vec3 Box{1, 1, 1};  ///< m, each side 0 to 1000
    float speedWhenCreated = -1;

    void onCreated() override {
        ++created;
        speedWhenCreated = Speed;
    }
    void onRemoved() override { ++removed; }
    void reflect(Reflector& r) override {
        r("Speed", Speed);
        r("Count", Count);
        r("Flag", Flag);
        r("Label", Label);
        r("Drive", DriveMode);
        r("Offset", Offset);
        r("TiltEuler", TiltEuler);
        r("TiltXyzw", TiltXyzw);
        r("Tint", Tint);
        r("TintHex", TintHex);
        r("MaskNumbers", MaskNumbers);
        r("MaskNames", MaskNames);
        r("Response", Response);
        r("Other", Other);
        r("Home", Home);
        r("Target", Target);
        r("Settings", Settings);
        r("Route", Route);
        r("Width", Width, 0.5f, 100.0f);
        r("Box", Box, 0.0f, 1000.0f);
    }
};

/// Registers the classes, owns a temporary content folder and sets it as
/// the content root once the files are written.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setStderr(false);
        ComponentRegistry::instance().add<Kitchen>("CtKitchen");
        ComponentRegistry::instance().add<Marker>("CtMarker");
        Resources::registerAssetType<Tuning>("CtTuning");
        layers::setName(9, "CtCars");
        Kitchen::created = Kitchen::removed = 0;
        Tuning::made = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("vandrel_core_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" +
               info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        Resources::setContentRoot({});
        std::filesystem::remove_all(dir);
    }
    /// Writes a file under the content folder; call useContent() after the last.
    std::filesystem::path write(const std::string& rel, const std::string& text) {
        auto p = dir / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    void useContent() { Resources::setContentRoot(dir); }
    /// Loads a scene file into the world; the error, if any, in `error`.
    bool load(const std::string& rel) {
        error.clear();
        return content::loadScene(world, dir / rel, error);
    }
    template <class T>
    T* part(const std::string& path) const {
        GameObject* o = world.find(path);
        return o ? o->getComponent<T>() : nullptr;
    }

    std::filesystem::path dir;
    std::string error;
    World world;
};

}  // namespace ct
