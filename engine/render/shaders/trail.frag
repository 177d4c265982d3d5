in vec4 vColor;
in vec2 vUv;
in float vDistance;

out vec4 fragColor;

uniform sampler2D uTexture;
uniform float uAdditive;
uniform float uSoftEdges;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFogEnabled;

void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    if (uSoftEdges > 0.5) {
        float across = abs(vUv.x * 2.0 - 1.0);
        c.a *= 1.0 - across * across;
    }
    float fog = uFogEnabled > 0.5 ? fogAmount(vDistance, uFogRange) : 0.0;
    if (uAdditive > 0.5) {
        fragColor = vec4(c.rgb * c.a * (1.0 - fog), 1.0);
    } else {
        fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
    }
}
