layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;  // x across 0..1, y along

uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uCurvature;

out vec4 vColor;
out vec2 vUv;
out float vDistance;

void main() {
    vec4 eye = curveEye(uView * vec4(aPosition, 1.0), uCurvature);
    gl_Position = uProjection * eye;
    vColor = aColor;
    vUv = aUv;
    vDistance = length(eye.xyz);
}
