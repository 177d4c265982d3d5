#pragma once
// The system's share sheet. A share is described the way the phone's
// runtime wants it: an intent of action "send" with a plain-text type, the
// subject and the text as two extras, shown through a chooser titled
// "Share Via". The phone backend turns these fields into the runtime's calls
// (each named field is a static field of the intent class); the desktop
// puts the text on the clipboard and writes the share to the log.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShareIntent {
    struct Extra {
        std::string field;  ///< static field of the intent class naming the key ("EXTRA_TEXT")
        std::string key;    ///< its value ("android.intent.extra.TEXT")
        std::string value;
    };

    std::string intentClass = "android.content.Intent";
    std::string actionField = "ACTION_SEND";
    std::string action = "android.intent.action.SEND";
    std::string type = "text/plain";
    std::vector<Extra> extras;
    std::string chooserTitle = "Share Via";

    /// A text share: the subject and the text as EXTRA_SUBJECT and EXTRA_TEXT.
    static ShareIntent plainText(std::string subject, std::string text);
    /// The value of an extra by its field name, or null.
    const std::string* extra(std::string_view field) const;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    /// Offers the share to the player; false when the platform could not.
    virtual bool share(const ShareIntent& intent) = 0;
};

class DesktopShareSheet : public ShareSheet {
public:
    using Clipboard = std::function<bool(const std::string&)>;
    /// By default the system clipboard (platform::setClipboardText).
    explicit DesktopShareSheet(Clipboard clipboard = {});

    /// The text goes to the clipboard, subject and text to the log. False
    /// when there was no clipboard (headless runs); the log has it anyway.
    bool share(const ShareIntent& intent) override;
    const std::optional<ShareIntent>& lastShared() const { return last_; }

private:
    Clipboard clipboard_;
    std::optional<ShareIntent> last_;
};

}  // namespace engine
