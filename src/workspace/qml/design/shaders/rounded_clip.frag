#version 440
// The source clipped to the rounded rectangle `clipRect` (item points), with a one-point soft
// edge. The item may be larger than the rectangle: a layer that covers it with whole pixels.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    vec4 clipRect;
    float radius;
};

layout(binding = 1) uniform sampler2D source;

void main() {
    vec2 point = qt_TexCoord0 * itemSize - clipRect.xy;
    vec2 halfSize = clipRect.zw * 0.5;
    float r = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(point - halfSize) - (halfSize - vec2(r));
    float distance = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    float coverage = clamp(0.5 - distance, 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * (coverage * qt_Opacity);
}
