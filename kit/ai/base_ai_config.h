#pragma once
// Driving tuning that every computer driver shares: speed range, steering
// gain, how far ahead it looks, and the timings of getting unstuck.

namespace engine {
class Reflector;
}

namespace Torvek {

struct BaseAIConfig {
    float MaxSpeed = 80;                       ///< m/s, upper bound of the target speed
    float MinSpeed = 6;                        ///< m/s, speed kept in the sharpest turn
    float SetSteerAngleMultiplayer = 2;        ///< gain from target angle to steering input
    float OffsetToTargetPoint = 5;             ///< m, steering target ahead at standstill
    float SpeedFactorToTargetPoint = 0.5f;     ///< s, extra steering look-ahead per m/s
    float OffsetTurnPrediction = 11;           ///< m, turn-prediction point ahead at standstill
    float SpeedFactorToTurnPrediction = 0.6f;  ///< s, extra turn look-ahead per m/s
    float LookAngleSppedFactor = 30;           ///< degrees, turn angle that slows to MinSpeed
    float ReverceWaitTime = 2;                 ///< s stuck before reversing
    float ReverceTime = 2;                     ///< s, length of a reversing manoeuvre
    float BetweenReverceTimeForReset = 6;      ///< s; stuck again this soon after reversing: reset

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
