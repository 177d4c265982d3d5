// The animation controller's parameters: set, read back, defaults for
// unknown names, and authored values from content.

#include "engine/render/animator.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace {

TEST(Animator, KeepsNamedBooleansAndFloatsApart) {
    engine::World world;
    auto* a = world.createObject("Lamp")->addComponent<engine::Animator>();
    EXPECT_FALSE(a->HasParameter("LightIsOn"));
    EXPECT_FALSE(a->GetBool("LightIsOn"));
    EXPECT_EQ(a->GetFloat("Glow"), 0.0f);

    a->SetBool("LightIsOn", true);
    a->SetFloat("Glow", 0.75f);
    a->SetBool("IsBroken", false);
    EXPECT_TRUE(a->GetBool("LightIsOn"));
    EXPECT_FALSE(a->GetBool("IsBroken"));
    EXPECT_TRUE(a->HasParameter("IsBroken"));
    EXPECT_FLOAT_EQ(a->GetFloat("Glow"), 0.75f);
    EXPECT_FALSE(a->GetBool("Glow"));  // a float parameter's bool stays unset

    // Writing again changes the one parameter, it adds no second one.
    a->SetBool("LightIsOn", false);
    EXPECT_FALSE(a->GetBool("LightIsOn"));
    EXPECT_EQ(a->Parameters().size(), 3u);
}

}  // namespace
