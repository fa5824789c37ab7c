#version 440
// One pass of a separable Gaussian blur along `direction` (one item point in texture coordinates, along
// one axis); run once across and once down. The weights are worked out here, so any deviation
// up to the loop's reach (three deviations) takes the same sixteen pairs of samples; bilinear
// filtering of the source fills in between them.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 direction;
    float deviation;
};

layout(binding = 1) uniform sampler2D source;

void main() {
    vec4 sum = texture(source, qt_TexCoord0);
    if (deviation < 0.05) {
        fragColor = sum * qt_Opacity;
        return;
    }
    float spacing = 3.0 * deviation / 16.0;
    float total = 1.0;
    for (int i = 1; i <= 16; ++i) {
        float x = float(i) * spacing;
        float weight = exp(-0.5 * x * x / (deviation * deviation));
        vec2 offset = direction * x;
        sum += (texture(source, qt_TexCoord0 + offset) + texture(source, qt_TexCoord0 - offset))
               * weight;
        total += 2.0 * weight;
    }
    fragColor = sum / total * qt_Opacity;
}
