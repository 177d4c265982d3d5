layout(location = 0) in vec3 aPosition;

// One entry per copy drawn in this call (kMaxInstancesPerDraw).
uniform mat4 uModel[16];
uniform mat4 uLightViewProjection;

void main() { gl_Position = uLightViewProjection * (uModel[gl_InstanceID] * vec4(aPosition, 1.0)); }
