uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPos;

out vec3 vDirection;

// One triangle that covers the screen, at the far plane.
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 world = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vDirection = world.xyz / world.w - uCameraPos;
    gl_Position = vec4(p, 1.0, 1.0);
}
