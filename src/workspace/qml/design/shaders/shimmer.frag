#version 440
// A linear gradient from `start` to `end` (item points, padded with its end colours) shown
// through the coverage of the source: gradient-coloured text.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    vec2 start;
    vec2 end;
};

layout(binding = 1) uniform sampler2D source;
// 256 x 1: texel i holds the gradient at i / 255.
layout(binding = 2) uniform sampler2D stops;

void main() {
    vec2 point = qt_TexCoord0 * itemSize;
    vec2 direction = end - start;
    float t = clamp(dot(point - start, direction) / max(dot(direction, direction), 1e-6), 0.0, 1.0);
    vec4 colour = texture(stops, vec2((t * 255.0 + 0.5) / 256.0, 0.5));
    fragColor = colour * (texture(source, qt_TexCoord0).a * qt_Opacity);
}
