#pragma once
// Writes what the player does to the log: clicks of the button on its own
// object and changes of the named axes and buttons it watches. For
// end-to-end runs with an input script (the log is what they check) and
// for trying a control set-up by hand.
//
//   [InputProbe] Canvas/Go clicked at frame 31
//   [InputProbe] axis Vertical = 1.00 at frame 60
//   [InputProbe] button Jump down at frame 75

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace engine {

class UIButton;

class InputProbe : public Component {
public:
    std::vector<std::string> axes;     ///< named axes (content/input.json) to report
    std::vector<std::string> buttons;  ///< named buttons to report
    float axisStep = 0.25f;  ///< an axis is reported once it moved this far (or hit 0 or ±1)

    void onCreated() override;
    void onRemoved() override;
    void onFrame() override;
    void reflect(Reflector& r) override;

private:
    std::string path() const;

    Ref<UIButton> button_;
    Subscription click_;
    std::vector<float> reported_;
};

}  // namespace engine
