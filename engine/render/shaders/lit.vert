layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;

// One entry per copy drawn in this call (kMaxInstancesPerDraw).
uniform mat4 uModel[16];
uniform mat3 uNormalMatrix[16];
uniform mat4 uView;
uniform mat4 uProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;  // m
uniform vec3 uCurvature;            // x bend, y bend, start distance
uniform vec4 uTexTransform;         // offset xy, scale zw
// Each copy's slots in the light block, two vec4 of them, -1 past the last.
uniform ivec4 uInstanceLights[32];

out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadowPos;
out float vDistance;
flat out ivec4 vLightsA;
flat out ivec4 vLightsB;

void main() {
    vec4 world = uModel[gl_InstanceID] * vec4(aPosition, 1.0);
    vec3 normal = normalize(uNormalMatrix[gl_InstanceID] * aNormal);
    vec4 eye = curveEye(uView * world, uCurvature);
    gl_Position = uProjection * eye;
    vWorldPos = world.xyz;
    vNormal = normal;
    vColor = aColor;
    vUv = aUv * uTexTransform.zw + uTexTransform.xy;
    // Shadows are looked up where the vertex is before the bend, pushed
    // out along the normal against acne.
    vShadowPos = uShadowMatrix * vec4(world.xyz + normal * uShadowNormalOffset, 1.0);
    vDistance = length(eye.xyz);
    vLightsA = uInstanceLights[2 * gl_InstanceID];
    vLightsB = uInstanceLights[2 * gl_InstanceID + 1];
}
