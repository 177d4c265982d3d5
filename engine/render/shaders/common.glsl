// Shared by every stage, pasted after the version header.

// The curved-world bend, in eye space: past `curvature.z` metres along the
// view direction a vertex slides sideways and up by curvature.xy times the
// squared extra distance. Eye space looks down -z.
vec4 curveEye(vec4 eye, vec3 curvature) {
    float d = max(0.0, -eye.z - curvature.z);
    eye.xy += curvature.xy * (d * d);
    return eye;
}

// 0 near, 1 fully fogged; `range` is (start, end) in metres.
float fogAmount(float distance, vec2 range) {
    return clamp((distance - range.x) / max(range.y - range.x, 0.001), 0.0, 1.0);
}
