#pragma once
// Classic gradient (Perlin) noise in 2D, in about 0..1 with 0.5 the mean, as
// the usual engines return it. Smooth and repeatable: the same point always
// gives the same value.

namespace engine::noise {

float perlin(float x, float y);

}  // namespace engine::noise
