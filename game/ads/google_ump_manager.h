#pragma once
// The consent scene's flow, run through the advertising SDK: update the
// consent information, and while consent is required load the form and show
// it, loading it again each time it is dismissed. The status label tells the
// player where the flow stands; the game takes no decision here.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/platform/advertising_sdk.h"

#include <string>

namespace engine {
class UIText;
class GameObject;
}  // namespace engine

class GoogleUmpManager : public engine::Component {
public:
    engine::Ref<engine::UIText> StatusText;          ///< where the flow stands; optional
    engine::Ref<engine::GameObject> ContinueButton;  ///< shown once the flow is over; optional

    int formsShown() const { return formsShown_; }
    bool finished() const { return finished_; }

    void onFirstFrame() override;
    void reflect(engine::Reflector& r) override;

private:
    void infoUpdated(const engine::AdError* error);
    void loadForm();
    void formLoaded(const engine::AdError* error);
    void finish(const std::string& status);
    void show(const std::string& status);

    int formsShown_ = 0;
    bool finished_ = false;
};
