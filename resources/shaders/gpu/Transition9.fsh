#version 150 core
// Transition type 9: cross zoom; blur along the lines through the frame's centre, stronger towards the edges.
// Every transition shader places the frame the same way: zoomed by
// scalAspect, offset by centerAspect, transparent outside it.
uniform sampler2D inputImageTexture;
uniform vec2 coordSize;
uniform float aspectValue;
uniform int aspectCount;
uniform float blurRadius;
uniform float interfaceOrientation;
uniform vec4 bgColor;
uniform vec2 scal;
uniform vec2 centerAspect;
uniform vec2 scalAspect;
uniform int rotateImage;
uniform int isProcessImage;

in vec2 textureCoordinate;
out vec4 fragColor;

const float PI = 3.14159265358979323846264338327950288;

// The zoomed frame size (s2) and the size as laid in the view (s: s.y is
// the frame's width, s.x its height, as fractions of the view).
vec2 zoomedScale()
{
    return vec2(scal.x * scalAspect.y, scal.y * scalAspect.x);
}

vec2 frameScale()
{
    vec2 s2 = zoomedScale();
    return rotateImage == 1 ? s2.yx : s2;
}

// Where the fragment samples the frame; orientation code 4 turns it by 180 degrees.
vec2 frameCoordinate(vec2 s)
{
    vec2 u = vec2((textureCoordinate.x - centerAspect.x) / s.y,
                  (textureCoordinate.y - (centerAspect.y + 1.0 - s.x)) / s.x);
    return interfaceOrientation == 4.0 ? vec2(1.0) - u : u;
}

bool insideFrame(vec2 p, vec2 s)
{
    return !(p.x < centerAspect.x || p.x > centerAspect.x + s.y || p.y > s.x - centerAspect.y || p.y < -centerAspect.y);
}

// The frame's colour at this fragment (premultiplied); outside the frame
// the background colour, premultiplied as well.
vec4 frameColor()
{
    vec2 s = frameScale();
    if (!insideFrame(gl_FragCoord.xy / coordSize, s)) return vec4(bgColor.rgb * bgColor.a, bgColor.a);
    return texture(inputImageTexture, frameCoordinate(s));
}

// Colour is premultiplied, so weakening a frame scales all four channels.
vec4 weighted(vec4 color, float weight)
{
    return color * weight;
}

// The accumulating blur along the step d, laid over opaque white.
vec4 accumulatingBlur(vec2 u, vec2 d)
{
    float a = aspectValue;
    float m = (a + 2.0) * (a + 1.0) / 2.0;
    float r = 1.0 - (a + 1.0) / m;
    float q = 0.5 * r / m;
    vec4 sum = texture(inputImageTexture, u) * (1.0 - r);
    for (int i = 1; i <= aspectCount; ++i) {
        float w = q * (a - float(i - 1));
        sum += texture(inputImageTexture, u + float(i) * d) * w + texture(inputImageTexture, u - float(i) * d) * w;
    }
    return sum + (1.0 - sum.a) * vec4(1.0);
}

// The angle of u around the frame's centre, from the direction (0, -0.5),
// growing through the side where u.x < 0.5; false at the centre itself.
bool frameAngle(vec2 u, out float angle)
{
    vec2 v = u - vec2(0.5);
    float g = 0.5 * length(v);
    angle = 0.0;
    if (g <= 0.000001) return false;
    float e = acos((-0.5 * v.y) / g);
    angle = u.x <= 0.5 ? e : 2.0 * PI - e;
    return true;
}

void main()
{
    vec2 s = frameScale();
    vec2 f = gl_FragCoord.xy;
    if (!insideFrame(f / coordSize, s)) {
        fragColor = vec4(bgColor.rgb * bgColor.a, bgColor.a);
        return;
    }
    vec2 u = frameCoordinate(s);
    float angle;
    if (!frameAngle(u, angle)) {
        fragColor = texture(inputImageTexture, u);
        return;
    }
    float o = length((f - coordSize / 2.0) / coordSize.x) * 4.0;
    vec2 d = vec2(sin(angle), cos(angle)) / max(coordSize.x, coordSize.y) * o;
    fragColor = accumulatingBlur(u, d);
}
