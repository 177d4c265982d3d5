/*
 * Builds text shares and carries them out on the desktop. plainText packs subject and text as
 * extras; share finds them again by field name and hands the text to a replaceable clipboard
 * function, whose answer becomes the result.
 */
#include "engine/platform/share_sheet.h"

#include "engine/core/log.h"
#include "engine/platform/window.h"

namespace engine {

ShareIntent ShareIntent::plainText(std::string subject, std::string text) {
    ShareIntent intent;
    intent.extras.push_back({"EXTRA_SUBJECT", "android.intent.extra.SUBJECT", std::move(subject)});
    intent.extras.push_back({"EXTRA_TEXT", "android.intent.extra.TEXT", std::move(text)});
    return intent;
}

// The first match wins. The pointer leads into extras, so it is good only until that vector
// changes.
const std::string* ShareIntent::extra(std::string_view field) const {
    for (const Extra& e : extras)
        if (e.field == field) return &e.value;
    return nullptr;
}

DesktopShareSheet::DesktopShareSheet(Clipboard clipboard) : clipboard_(std::move(clipboard)) {
    if (!clipboard_)
        clipboard_ = [](const std::string& t) { return platform::setClipboardText(t); };
}

bool DesktopShareSheet::share(const ShareIntent& intent) {
    // Stored before any check, so lastShared also shows a share that returned false.
    last_ = intent;
    const std::string* subject = intent.extra("EXTRA_SUBJECT");
    const std::string* text = intent.extra("EXTRA_TEXT");
    Log::info("[Share] {0}: subject \"{1}\", text \"{2}\"", intent.chooserTitle,
              subject ? *subject : "", text ? *text : "");
    if (!text) return false;
    if (!clipboard_(*text)) {
        Log::info("[Share] No clipboard here; the text is only in the log");
        return false;
    }
    Log::info("[Share] The text is on the clipboard");
    return true;
}

}  // namespace engine
