#include "engine/platform/desktop_advertising_sdk.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/main_thread_queue.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

#include <algorithm>

namespace engine {

// What an advert and the reports queued for it share. Only the advert owns
// it, so a report for an advert the game has already let go is dropped.
struct DesktopAdvertisingSdk::AdState {
    InterstitialAd* ad = nullptr;
    bool shown = false;
    bool destroyed = false;
};

class DesktopAdvertisingSdk::Ad : public InterstitialAd {
public:
    explicit Ad(DesktopAdvertisingSdk& sdk) : sdk_(sdk), state_(std::make_shared<AdState>()) {
        state_->ad = this;
    }
    bool canShow() const override { return !state_->shown && !state_->destroyed; }
    void show() override { sdk_.show(state_); }
    void destroy() override { state_->destroyed = true; }
    bool destroyed() const override { return state_->destroyed; }

private:
    DesktopAdvertisingSdk& sdk_;
    std::shared_ptr<AdState> state_;
};

DesktopAdvertisingSdk::DesktopAdvertisingSdk(World& world, MainThreadQueue& queue,
                                             DesktopAdSettings settings,
                                             std::function<bool()> reachable)
    : world_(world), queue_(queue), reachable_(std::move(reachable)), settings_(settings) {
    loads_.reserve(4);
}

// The placeholder belongs to the world, which takes it down with everything else.
DesktopAdvertisingSdk::~DesktopAdvertisingSdk() = default;

void DesktopAdvertisingSdk::setRequestConfiguration(const AdRequestConfiguration& config) {
    config_ = config;
}

void DesktopAdvertisingSdk::initialize(InitDone done) {
    initialized_ = true;
    queue_.post([done = std::move(done)] {
        AdInitializationStatus status;
        status.adapters.push_back({"DesktopStandIn", true, "adverts are placeholders"});
        if (done) done(status);
    });
}

void DesktopAdvertisingSdk::loadInterstitial(const std::string& adUnitId, const AdRequest&,
                                             LoadDone done) {
    ++loadsStarted_;
    loads_.push_back({frame_ + std::max(settings_.loadDelayFrames, 0), adUnitId, std::move(done)});
}

void DesktopAdvertisingSdk::requestConsentInfoUpdate(ConsentDone done) {
    queue_.post([done = std::move(done)] {
        if (done) done(nullptr);
    });
}

void DesktopAdvertisingSdk::loadConsentForm(ConsentDone done) {
    queue_.post([done = std::move(done)] {
        // Consent is not required here, so there is no form to load.
        const AdError error{1, "No consent form: consent is not required on desktop."};
        if (done) done(&error);
    });
}

void DesktopAdvertisingSdk::showConsentForm(ConsentDone dismissed) {
    queue_.post([dismissed = std::move(dismissed)] {
        if (dismissed) dismissed(nullptr);
    });
}

void DesktopAdvertisingSdk::update() {
    ++frame_;
    // Loads finish in the order they were asked for; a callback may start
    // another load (the game retries at once), which waits its own delay.
    size_t ready = 0;
    while (ready < loads_.size() && loads_[ready].dueFrame <= frame_) ++ready;
    for (size_t i = 0; i < ready; ++i) {
        PendingLoad load = std::move(loads_[i]);
        const bool offline = reachable_ && !reachable_();
        if (settings_.failLoads || offline) {
            AdError error = offline ? AdError{2, "Network error."} : AdError{3, "No fill."};
            queue_.post([done = std::move(load.done), error] {
                if (done) done(nullptr, &error);
            });
        } else {
            // Queued calls must be copyable, so the advert travels in a shared box.
            auto box =
                std::make_shared<std::unique_ptr<InterstitialAd>>(std::make_unique<Ad>(*this));
            queue_.post([done = std::move(load.done), box] {
                if (done) done(std::move(*box), nullptr);
            });
        }
    }
    loads_.erase(loads_.begin(), loads_.begin() + static_cast<long>(ready));
    // A scene change or game code may take the placeholder down: that closes the advert too.
    if (!placeholder_ && !showing_.expired()) closeShownAd();
}

template <class F>
void DesktopAdvertisingSdk::postToAd(const std::shared_ptr<AdState>& ad, F&& raise) {
    queue_.post([weak = std::weak_ptr<AdState>(ad), raise = std::forward<F>(raise)] {
        if (auto state = weak.lock(); state && state->ad) raise(*state->ad);
    });
}

void DesktopAdvertisingSdk::show(const std::shared_ptr<AdState>& ad) {
    const char* why = ad->destroyed  ? "The ad has been destroyed."
                      : ad->shown    ? "The ad has already been shown."
                      : placeholder_ ? "Another ad is showing."
                                     : nullptr;
    if (why) {
        const AdError error{ad->destroyed ? 4 : 5, why};
        postToAd(ad, [error](InterstitialAd& a) { a.onFailedToShow.invoke(error); });
        return;
    }
    ad->shown = true;
    showing_ = ad;
    buildPlaceholder();
    postToAd(ad, [](InterstitialAd& a) { a.onOpened.invoke(); });
    postToAd(ad, [](InterstitialAd& a) { a.onImpression.invoke(); });
    postToAd(ad, [](InterstitialAd& a) { a.onPaid.invoke(AdValue{"USD", 0}); });
}

bool DesktopAdvertisingSdk::closeShownAd() {
    std::shared_ptr<AdState> ad = showing_.lock();
    const bool wasUp = ad || placeholder_;
    showing_.reset();
    if (GameObject* p = placeholder_.get()) world_.destroy(p);
    placeholder_ = nullptr;
    // Let go by the game, the advert gets no report, but its placeholder still goes.
    if (ad) postToAd(ad, [](InterstitialAd& a) { a.onClosed.invoke(); });
    return wasUp;
}

void DesktopAdvertisingSdk::clicked() {
    if (std::shared_ptr<AdState> ad = showing_.lock())
        postToAd(ad, [](InterstitialAd& a) { a.onClicked.invoke(); });
}

namespace {

RectTransform& place(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    RectTransform& rt = ensureRectTransform(o);
    rt.setAnchors(anchorMin, anchorMax);
    rt.setAnchoredPosition(position);
    rt.setSizeDelta(size);
    return rt;
}

UIText& label(World& world, GameObject& parent, const char* name, const char* text, float size,
              Vec2 position, Vec2 box) {
    GameObject* o = world.createObject(name, &parent.transform());
    place(*o, {0.5f, 0.5f}, {0.5f, 0.5f}, position, box);
    auto* t = o->addComponent<UIText>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAlignment::MiddleCenter;
    t->color = Color(0.95f, 0.95f, 0.97f, 1.0f);
    return *t;
}

}  // namespace

void DesktopAdvertisingSdk::buildPlaceholder() {
    GameObject* root = world_.createObject(kPlaceholderName);
    root->setSurvivesSceneLoad(true);  // an advert covers the app, whatever scene is under it
    ensureRectTransform(*root);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortOrder = kPlaceholderSortOrder;

    // The backdrop catches every pointer, so nothing under the advert reacts.
    GameObject* backdrop = world_.createObject("Backdrop", &root->transform());
    place(*backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* image = backdrop->addComponent<UIImage>();
    image->color = Color(0.07f, 0.08f, 0.11f, 0.97f);
    auto* advert = backdrop->addComponent<UIButton>();
    advert->highlightedColor = advert->pressedColor = Color::white();
    advert->onClick.subscribe([this] { clicked(); });

    label(world_, *root, "Title", "Advertisement", 96, {0, 60}, {1400, 140});
    label(world_, *root, "Note", "Desktop stand-in for the interstitial advert", 40, {0, -60},
          {1400, 80});

    GameObject* close = world_.createObject("Close", &root->transform());
    place(*close, {1, 1}, {1, 1}, {-90, -90}, {120, 120});
    auto* closeImage = close->addComponent<UIImage>();
    closeImage->color = Color(0.85f, 0.2f, 0.2f, 1.0f);
    auto* closeButton = close->addComponent<UIButton>();
    closeButton->onClick.subscribe([this] { closeShownAd(); });
    UIText& x = label(world_, *close, "Label", "X", 64, {0, 0}, {120, 120});
    x.raycastTarget = false;

    placeholder_ = root;
}

}  // namespace engine
