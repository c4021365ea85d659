#pragma once

#include "formats/SliceSaveInputs.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <vector>

class QIODevice;
class SliceLayerSource;

// Writes a slicing result as a ".wow" or ".fhd" G-code file: the printer's
// start code, a few header lines, one block per layer with its moves, its
// image and its exposure, and the end code. Layers are rendered and coded
// on workers and written in order.
class WowWriter
{
public:
    using Progress = std::function<void(float)>;

    WowWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const std::atomic<bool>* cancelFlag,
              Progress progress);

    // 0 (also after a cancel, which leaves the target alone), -1 without a
    // print summary, -2 when the file cannot be written, or INT_MIN with
    // errorText() set when a layer cannot be rendered.
    [[nodiscard]] int write(const QString& path);
    QString errorText() const { return error_; }

    // The two move lines of layer i: lift, then return.
    struct Moves
    {
        float liftZ;
        float liftSpeed;
        float returnZ;
        float returnSpeed;
    };
    Moves movesOf(int layer) const;
    QString startCode() const;
    // z: start height of the last layer written.
    QString endCode(float lastZ) const;
    bool relative() const;

private:
    bool writeLayer_(QIODevice& out, int index, const QByteArray& data);

    SliceLayerSource& source_;
    SliceSaveInputs in_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;
    bool png_ = false;
    float lastZ_ = 0.0f;
};
