in vec2 vCorner;
in vec4 vColor;
in float vDistance;

out vec4 fragColor;

uniform sampler2D uTexture;
uniform float uUseTexture;
uniform float uAdditive;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFogEnabled;

void main() {
    vec4 c = vColor;
    if (uUseTexture > 0.5) {
        c *= texture(uTexture, vCorner * 0.5 + 0.5);
    } else {
        // A soft round puff made on the spot; no sprite texture to ship.
        float r = length(vCorner);
        c.a *= 1.0 - smoothstep(0.25, 1.0, r);
    }
    if (c.a <= 0.003) discard;
    float fog = uFogEnabled > 0.5 ? fogAmount(vDistance, uFogRange) : 0.0;
    if (uAdditive > 0.5) {
        fragColor = vec4(c.rgb * c.a * (1.0 - fog), 1.0);
    } else {
        fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
    }
}
