out vec4 fragColor;

// Depth only; the colour is never written (no colour attachment).
void main() { fragColor = vec4(1.0); }
