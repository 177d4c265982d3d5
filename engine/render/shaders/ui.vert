layout(location = 0) in vec2 aPosition;  // pixels, top left is (0, 0)
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;

uniform vec2 uScreenSize;  // pixels

out vec2 vUv;
out vec4 vColor;

void main() {
    gl_Position = vec4(aPosition.x / uScreenSize.x * 2.0 - 1.0,
                       1.0 - aPosition.y / uScreenSize.y * 2.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
