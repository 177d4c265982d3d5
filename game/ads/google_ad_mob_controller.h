#pragma once
// The advert request flag that screens raise when they want an interstitial
// shown. The controller that serves it clears it; until that controller is
// in a scene, a raised request simply waits.

class GoogleAdMobController {
public:
    /// 1 = show an advert at the next frame. Shared by every scene for the
    /// life of the process, as the advert service itself is.
    static inline int adcounter = 0;
};
