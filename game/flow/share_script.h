#pragma once
// Share and rate buttons. A share goes through the platform's share sheet as
// a plain-text "send" with the game's name as subject and an invitation with
// the store link as text; on desktop it lands on the clipboard and in the log.

#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <string>

class Share_Script : public engine::Component {
public:
    static constexpr const char* kInvitation = "Install and Play this game & Enjoy your driving ";

    std::string subject = "Vandrel";
    std::string body;  ///< the invitation followed by the store link

    void onCreated() override;

    void OnAndroidTextSharingClick();
    void OniOSTextSharingClick();
    void RateUs();

private:
    engine::Routine ShareAndroidText();
};
