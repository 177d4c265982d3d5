in vec2 vUv;
in vec4 vColor;

out vec4 fragColor;

uniform sampler2D uTexture;

void main() { fragColor = vColor * texture(uTexture, vUv); }
