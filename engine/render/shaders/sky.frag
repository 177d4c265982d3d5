in vec3 vDirection;

out vec4 fragColor;

uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uSunDir;  // towards the sun, unit
uniform vec3 uSunColor;
uniform float uSunDisc;  // cosine of the disc radius

void main() {
    vec3 d = normalize(vDirection);
    vec3 color;
    if (d.y >= 0.0) {
        color = mix(uSkyHorizon, uSkyTop, pow(d.y, 0.55));
    } else {
        color = mix(uSkyHorizon, uSkyBottom, pow(-d.y, 0.4));
    }
    float s = max(dot(d, uSunDir), 0.0);
    color += uSunColor * (pow(s, 24.0) * 0.22 + pow(s, 300.0) * 0.5);
    if (uSunDisc < 1.0) {
        color = mix(color, vec3(1.0, 0.98, 0.9), smoothstep(uSunDisc - 0.0004, uSunDisc, s));
    }
    fragColor = vec4(color, 1.0);
}
