/*
 * Finds edges in a picture and straight lines in an edge picture, and returns both results as
 * images. edgeImage shrinks or enlarges its input, then analyse takes it through gradients,
 * thinning to local maxima, two thresholds derived from the picture itself and the growth of
 * strong edges along weak ones. lineImage lets the non-zero pixels vote for lines in an angle and
 * distance table, picks the local peaks and draws each between its outermost supporting pixels.
 * The maps are flat arrays in row order, and the stages of analyse must run in sequence because
 * each reads what the one before filled in.
 */
#include "picture/ImageEdgeTools.h"

#include "core/ImageFilters.h"

#include <cmath>

namespace {

// Longest side of the analysed picture, which bounds the work whatever the input size: 600 x 400
// becomes 300 x 200, and 100 x 50 grows to 300 x 150.
constexpr int analysisSide = 300;


std::vector<int> greyArray(const QImage& image)
{
    // The cast to QRgb below needs 32-bit pixels, whatever format the caller's image has.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<int> grey(size_t(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            grey[size_t(y) * rgb.width() + x] = greyOfPixel(line[x]);
    }
    return grey;
}

// The working maps of one edge analysis of a w x h picture.
struct EdgeMaps
{
    int width = 0;
    int height = 0;
    std::vector<int> magnitude;
    std::vector<float> angle;
    std::vector<int> suppressed;  // magnitude where it is a local maximum, else 0
    std::vector<int> strong;
    std::vector<int> weak;
    std::vector<int> result;      // strong pixels and weak pixels connected to them

    int at(int x, int y) const { return y * width + x; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// width and height of maps must be set before the call and their product must equal the size of
// grey.
void computeGradients(const std::vector<int>& grey, EdgeMaps& maps)
{
    static const int kernelX[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    static const int kernelY[9] = {1, 2, 1, 0, 0, 0, -1, -2, -1};
    const size_t n = grey.size();
    std::vector<int> gx(n), gy(n);
    convolveKernel2D(grey.data(), maps.width, maps.height, kernelX, gx.data(), 3);
    convolveKernel2D(grey.data(), maps.width, maps.height, kernelY, gy.data(), 3);
    maps.magnitude.resize(n);
    maps.angle.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The squares are summed as double, so they cannot overflow int. Gradients of 100 and 100
        // give 141 after truncation.
        maps.magnitude[i] = int(std::sqrt(double(gx[i]) * gx[i] + double(gy[i]) * gy[i]));
        maps.angle[i] = std::atan2(float(gy[i]), float(gx[i]));
    }
}

// The two neighbours across the edge, from the gradient direction.
void crossNeighbours(float angle, int& dx1, int& dy1, int& dx2, int& dy2)
{
    // atan2 returns -pi to pi, so q runs from -1 to 1 and 0.25 stands for 45 degrees. kernelY has
    // its positive weights in the upper row, so its axis points against the row numbers; that is
    // why q = 0.25 selects the upper right and lower left neighbours. Opposite directions share a
    // pair: -0.75 selects the same two.
    const float q = angle / float(M_PI);
    const float a = std::fabs(q);
    if (a <= 0.125f || a >= 0.875f) {
        dx1 = -1, dy1 = 0, dx2 = 1, dy2 = 0;
    } else if (a >= 0.375f && a <= 0.625f) {
        dx1 = 0, dy1 = -1, dx2 = 0, dy2 = 1;
    } else if ((q >= 0.125f && q <= 0.375f) || (q >= -0.875f && q <= -0.625f)) {
        dx1 = 1, dy1 = -1, dx2 = -1, dy2 = 1;
    } else {
        dx1 = -1, dy1 = -1, dx2 = 1, dy2 = 1;
    }
}

void suppressNonMaxima(EdgeMaps& maps)
{
    maps.suppressed.assign(maps.magnitude.size(), 0);
    for (int y = 0; y < maps.height; ++y)
        for (int x = 0; x < maps.width; ++x) {
            const int i = maps.at(x, y);
            int dx1, dy1, dx2, dy2;
            crossNeighbours(maps.angle[i], dx1, dy1, dx2, dy2);
            const int e = maps.magnitude[i];
            // Only a strictly greater neighbour suppresses a pixel, so two equal neighbours both
            // stay. A neighbour outside the picture does not count.
            const bool lower1 = maps.inside(x + dx1, y + dy1) && e < maps.magnitude[maps.at(x + dx1, y + dy1)];
            const bool lower2 = maps.inside(x + dx2, y + dy2) && e < maps.magnitude[maps.at(x + dx2, y + dy2)];
            maps.suppressed[i] = (lower1 || lower2) ? 0 : e;
        }
}

// Mean of the successive record values in row order: a scale for the two
// thresholds that a few very strong edges do not dominate.
int thresholdBase(const std::vector<int>& suppressed)
{
    long long sum = 0;
    long long count = 0;
    int best = 0;
    for (int v : suppressed)
        if (v > best) {
            sum += v;
            ++count;
            best = v;
        }
    // The added 1 avoids a division by zero when the picture has no edges. Values 10, 30, 20, 50
    // have the records 10, 30 and 50, which give 90 / 4 = 22.
    return int(sum / (count + 1));
}

void hysteresis(EdgeMaps& maps)
{
    static const int stepX[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
    static const int stepY[8] = {0, -1, 1, 0, -1, 1, -1, 1};
    maps.result.assign(maps.weak.size(), 0);
    std::vector<int> list;
    for (size_t i = 0; i < maps.strong.size(); ++i)
        if (maps.strong[i]) {
            list.push_back(int(i));
            maps.result[i] = 1;
        }
    // The list grows while it is walked, so the loop goes by index; push_back could invalidate
    // iterators. result also marks pixels already queued, so none enters twice and the loop ends.
    for (size_t next = 0; next < list.size(); ++next) {
        const int x = list[next] % maps.width;
        const int y = list[next] / maps.width;
        for (int s = 0; s < 8; ++s) {
            const int nx = x + stepX[s];
            const int ny = y + stepY[s];
            if (!maps.inside(nx, ny))
                continue;
            const int j = maps.at(nx, ny);
            if (maps.weak[j] && !maps.result[j]) {
                maps.result[j] = 1;
                list.push_back(j);
            }
        }
    }
}

EdgeMaps analyse(const QImage& scaled)
{
    EdgeMaps maps;
    maps.width = scaled.width();
    maps.height = scaled.height();
    computeGradients(greyArray(scaled), maps);
    suppressNonMaxima(maps);
    const int m = thresholdBase(maps.suppressed);
    // A base of 22 gives high 26 and low 11. high is never below low, so each strong pixel is also
    // weak. In a flat picture both are 0, and the strict comparisons below mark nothing.
    const int high = int(1.2 * m);
    const int low = int(0.5 * m);
    const size_t n = maps.suppressed.size();
    maps.strong.resize(n);
    maps.weak.resize(n);
    for (size_t i = 0; i < n; ++i) {
        maps.strong[i] = maps.suppressed[i] > high;
        maps.weak[i] = maps.suppressed[i] > low;
    }
    hysteresis(maps);
    return maps;
}

QRgb levelColour(int value)
{
    // Only the low eight bits are shown, so a value of 300 is painted as grey 44.
    const int v = value & 0xff;
    return qRgb(v, v, v);
}

QRgb flagColour(int flag)
{
    return flag ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

// target must have 32-bit pixels, at least the height of maps and room for panel + 1 maps side by
// side.
void paintPanel(QImage& target, int panel, const EdgeMaps& maps, const std::vector<int>& values, bool asFlags)
{
    for (int y = 0; y < maps.height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(y)) + panel * maps.width;
        for (int x = 0; x < maps.width; ++x) {
            const int v = values[size_t(maps.at(x, y))];
            line[x] = asFlags ? flagColour(v) : levelColour(v);
        }
    }
}

// The points with x * cosT + y * sinT = rho. The angle belongs to the line's normal, so angle 0 is
// a vertical line: with rho 10 it passes through column 10 in every row.
struct HoughLine
{
    int rho;
    float cosT;
    float sinT;
    bool steep;  // |angle| > 45 degrees: walk the columns, else the rows
};

float houghAngle(int k)
{
    return float(k - 90) * float(M_PI) / 180.0f;
}

// Each cell counts one distance and angle, and a pixel adds its grey value, so bright pixels weigh
// more. Distances can be negative and are shifted by c: for 300 x 200 the diagonal rounds up to c
// = 361, the table has 722 distances, and distance 0 falls in row 361.
std::vector<int> houghVotes(const std::vector<int>& grey, int w, int h, int c)
{
    const int rows = 2 * c;
    std::vector<int> acc(size_t(rows) * ImageEdgeTools::angleCount, 0);
    for (int k = 0; k < ImageEdgeTools::angleCount; ++k) {
        const float theta = houghAngle(k);
        const float ct = std::cos(theta);
        const float st = std::sin(theta);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int g = grey[size_t(y) * w + x];
                if (g == 0)
                    continue;
                const int d = int(std::floor(ct * float(x) + st * float(y) + float(c)));
                if (d >= 0 && d < rows)
                    acc[size_t(d) * ImageEdgeTools::angleCount + k] += g;
            }
    }
    return acc;
}

// The point of the line on step t (a column when steep, else a row).
int lineCoordinate(const HoughLine& line, int t)
{
    // Dividing by the sine for steep lines and by the cosine for the others keeps the divisor away
    // from zero, which the cosine approaches near 90 degrees.
    return line.steep ? int((float(line.rho) - float(t) * line.cosT) / line.sinT)
                      : int((float(line.rho) - float(t) * line.sinT) / line.cosT);
}

void drawLine(const HoughLine& line, const std::vector<int>& grey, int w, int h, QImage& out)
{
    const int steps = line.steep ? w : h;
    const int span = line.steep ? h : w;
    int first = -1;
    int last = -1;
    for (int t = 0; t < steps; ++t) {
        const int u = lineCoordinate(line, t);
        if (u < 0 || u >= span)
            continue;
        const int x = line.steep ? t : u;
        const int y = line.steep ? u : t;
        const float distance = float(y) * line.sinT + float(x) * line.cosT - float(line.rho);
        // Truncation in lineCoordinate moves the point by less than about a pixel, which the
        // margin of 1.5 allows for.
        if (grey[size_t(y) * w + x] >= 1 && std::fabs(distance) < 1.5f) {
            if (first < 0)
                first = t;
            last = t;
        }
    }
    if (first < 0)
        return;
    // Gaps between the outermost hits are filled: hits at steps 12, 13 and 80 draw a line from 12
    // to 80.
    for (int t = first; t <= last; ++t) {
        const int u = lineCoordinate(line, t);
        if (u < 0 || u >= span)
            continue;
        out.setPixel(line.steep ? t : u, line.steep ? u : t, qRgb(255, 255, 255));
    }
}

} // namespace

ImageEdgeTools* ImageEdgeTools::getInstance()
{
    static ImageEdgeTools* tools = new ImageEdgeTools;
    return tools;
}

QImage ImageEdgeTools::edgeImage(const QImage& picture, bool edgeMode) const
{
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return QImage();
    const QImage scaled = picture.scaled(analysisSide, analysisSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    if (scaled.isNull())
        return QImage();
    const EdgeMaps maps = analyse(scaled);
    // Edge mode returns the pixels above the low threshold as one black and white picture, without
    // requiring a link to a strong pixel. Otherwise five stages stand side by side, so a 300 x 200
    // analysis gives an image of 1500 x 200.
    if (edgeMode) {
        QImage out(maps.width, maps.height, QImage::Format_RGB32);
        paintPanel(out, 0, maps, maps.weak, true);
        return out;
    }
    QImage out(5 * maps.width, maps.height, QImage::Format_RGB32);
    paintPanel(out, 0, maps, maps.suppressed, false);
    paintPanel(out, 1, maps, maps.magnitude, false);
    paintPanel(out, 2, maps, maps.strong, true);
    paintPanel(out, 3, maps, maps.weak, true);
    paintPanel(out, 4, maps, maps.result, true);
    return out;
}

// d and k must lie inside the table, as the cell itself is read without a check. Neighbours beyond
// its border set no condition.
bool ImageEdgeTools::isHoughPeak(const std::vector<int>& acc, int rows, int d, int k)
{
    const auto cell = [&](int dd, int kk, int& value) {
        if (dd < 0 || dd >= rows || kk < 0 || kk >= angleCount)
            return false;
        value = acc[size_t(dd) * angleCount + kk];
        return true;
    };
    const int v = acc[size_t(d) * angleCount + k];
    if (v <= peakVotes)
        return false;
    // The two lists hold opposite neighbours, so of two equal adjacent cells just one can pass:
    // with equal votes at angles 40 and 41 of the same distance, 41 fails the strict test against
    // 40.
    static const int strictly[4][2] = {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}};
    static const int atLeast[4][2] = {{0, 1}, {-1, 1}, {1, 1}, {1, 0}};
    int n = 0;
    for (const auto& s : strictly)
        if (cell(d + s[0], k + s[1], n) && !(v > n))
            return false;
    for (const auto& s : atLeast)
        if (cell(d + s[0], k + s[1], n) && !(v >= n))
            return false;
    return true;
}

QImage ImageEdgeTools::lineImage(const QImage& edges) const
{
    if (edges.isNull() || edges.width() == 0 || edges.height() == 0)
        return QImage();
    const int w = edges.width();
    const int h = edges.height();
    // No pixel lies farther from the origin than the diagonal, so this shift keeps the distances
    // from going negative. houghVotes must get the same c that is subtracted from d below, or the
    // lines would be drawn displaced.
    const int c = int(std::ceil(std::sqrt(double(w) * w + double(h) * h)));
    const int rows = 2 * c;
    const std::vector<int> grey = greyArray(edges);
    const std::vector<int> acc = houghVotes(grey, w, h, c);
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(qRgb(0, 0, 0));
    for (int d = 0; d < rows; ++d)
        for (int k = 0; k < angleCount; ++k) {
            if (!isHoughPeak(acc, rows, d, k))
                continue;
            const float theta = houghAngle(k);
            const HoughLine line{d - c, std::cos(theta), std::sin(theta), std::fabs(theta) > float(M_PI) / 4.0f};
            drawLine(line, grey, w, h, out);
        }
    return out;
}
