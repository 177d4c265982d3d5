in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec4 vShadowPos;
in float vDistance;
flat in ivec4 vLightsA;  // this copy's lights, slots in the block, -1 past the last
flat in ivec4 vLightsB;

out vec4 fragColor;

const int kMaxLights = 8;  // per copy (kMaxLightsPerDraw)

uniform vec4 uBaseColor;
uniform float uUseVertexColor;
uniform sampler2D uTexture;
uniform vec3 uEmission;
uniform float uUnlit;
uniform float uSpecular;
uniform float uFogEnabled;

uniform vec3 uCameraPos;
uniform vec3 uSunDir;  // towards the sun, unit
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float uShadowStrength;
uniform float uShadowsOn;
uniform highp sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;

// The frame's local lights (kMaxFrameLights), three vec4 each:
// xyz position, w range; rgb colour × intensity, w cos inner (2 = point);
// xyz direction, w cos outer.
layout(std140) uniform LocalLights {
    vec4 uLights[3 * 128];
};

uniform vec3 uFogColor;
uniform vec2 uFogRange;

float sunShadow() {
    vec3 p = vShadowPos.xyz / vShadowPos.w;
    if (uShadowsOn < 0.5 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) {
        return 1.0;
    }
    // 3×3 taps of the filtered compare: a soft edge a few texels wide.
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z));
        }
    }
    float lit = sum / 9.0;
    // Fade out towards the edge of the covered area so its border never shows.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    return mix(1.0, lit, fade);
}

vec3 localLight(int slot, vec3 n, vec3 albedo) {
    vec4 posRange = uLights[3 * slot];
    vec4 lightColor = uLights[3 * slot + 1];
    vec4 lightDir = uLights[3 * slot + 2];
    vec3 toLight = posRange.xyz - vWorldPos;
    float dist = length(toLight);
    float range = posRange.w;
    if (dist >= range) return vec3(0.0);
    vec3 l = toLight / max(dist, 0.0001);
    float k = 1.0 - (dist * dist) / (range * range);
    float atten = k * k;
    float cosInner = lightColor.w;
    if (cosInner <= 1.0) {
        float c = dot(-l, lightDir.xyz);
        atten *= smoothstep(lightDir.w, cosInner, c);
    }
    return albedo * lightColor.rgb * (max(dot(n, l), 0.0) * atten);
}

void main() {
    vec4 albedo = uBaseColor * texture(uTexture, vUv);
    if (uUseVertexColor > 0.5) albedo *= vColor;
    vec3 color;
    if (uUnlit > 0.5) {
        color = albedo.rgb;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float shadow = mix(1.0, sunShadow(), uShadowStrength);
        float ndl = max(dot(n, uSunDir), 0.0);
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        color = albedo.rgb * (ambient + uSunColor * (ndl * shadow));
        if (uSpecular > 0.0) {
            vec3 v = normalize(uCameraPos - vWorldPos);
            vec3 h = normalize(v + uSunDir);
            float highlight = pow(max(dot(n, h), 0.0), 48.0) * uSpecular * shadow;
            color += uSunColor * highlight;
        }
        // Written out rather than looped over an array, which some drivers
        // (the software one among them) keep in slow scratch memory.
        if (vLightsA.x >= 0) {
            color += localLight(vLightsA.x, n, albedo.rgb);
            if (vLightsA.y >= 0) color += localLight(vLightsA.y, n, albedo.rgb);
            if (vLightsA.z >= 0) color += localLight(vLightsA.z, n, albedo.rgb);
            if (vLightsA.w >= 0) color += localLight(vLightsA.w, n, albedo.rgb);
            if (vLightsB.x >= 0) color += localLight(vLightsB.x, n, albedo.rgb);
            if (vLightsB.y >= 0) color += localLight(vLightsB.y, n, albedo.rgb);
            if (vLightsB.z >= 0) color += localLight(vLightsB.z, n, albedo.rgb);
            if (vLightsB.w >= 0) color += localLight(vLightsB.w, n, albedo.rgb);
        }
    }
    color += uEmission;
    if (uFogEnabled > 0.5) color = mix(color, uFogColor, fogAmount(vDistance, uFogRange));
    fragColor = vec4(color, albedo.a);
}
