layout(location = 0) in vec3 aCenter;
layout(location = 1) in vec4 aCornerSizeRotation;  // corner xy (-1..1), size (m), rotation (rad)
layout(location = 2) in vec4 aColor;

uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uCurvature;

out vec2 vCorner;
out vec4 vColor;
out float vDistance;

void main() {
    vec4 eye = curveEye(uView * vec4(aCenter, 1.0), uCurvature);
    float c = cos(aCornerSizeRotation.w);
    float s = sin(aCornerSizeRotation.w);
    vec2 corner = aCornerSizeRotation.xy;
    eye.xy += vec2(c * corner.x - s * corner.y, s * corner.x + c * corner.y) *
              (aCornerSizeRotation.z * 0.5);
    gl_Position = uProjection * eye;
    vCorner = corner;
    vColor = aColor;
    vDistance = length(eye.xyz);
}
