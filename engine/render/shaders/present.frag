in vec2 vUv;

out vec4 fragColor;

uniform sampler2D uTexture;  // the drawn scene

void main() { fragColor = texture(uTexture, vUv); }
