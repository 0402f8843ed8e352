#pragma once

namespace corvanile
{
// Gate envelope at elapsedSeconds into a step: smoothstep rise over the attack, hold, smoothstep fall
// over the release ending exactly at gateSeconds. Attack and release (ms, at least 0.5) are scaled
// down together when they do not fit the gate. 0 at and after the gate's end.
float gateEnvelope (double elapsedSeconds, double gateSeconds, double attackMs, double releaseMs) noexcept;
} // namespace corvanile
