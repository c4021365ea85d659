#include "platform/GraphicsAdapters.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QThread>

#include <memory>

namespace {
// GL_NVX_gpu_memory_info: the dedicated video memory, in KiB.
constexpr unsigned int dedicatedVideoMemoryNvx = 0x9047;

QString glString(QOpenGLFunctions* gl, unsigned int name)
{
    const auto* text = reinterpret_cast<const char*>(gl->glGetString(name));
    return text ? QString::fromUtf8(text).trimmed() : QString();
}
} // namespace

QList<GraphicCardInfo> GraphicsAdapters::query()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return {};
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    QOpenGLFunctions* gl = context.functions();
    const QString vendor = glString(gl, GL_VENDOR);
    const QString renderer = glString(gl, GL_RENDERER);
    int videoMemoryKB = 0;
    if (context.hasExtension(QByteArrayLiteral("GL_NVX_gpu_memory_info")))
        gl->glGetIntegerv(dedicatedVideoMemoryNvx, &videoMemoryKB);
    context.doneCurrent();
    if (renderer.isEmpty())
        return {};
    return {fromDriverStrings(vendor, renderer, videoMemoryKB)};
}

GraphicCardInfo GraphicsAdapters::fromDriverStrings(const QString& vendor, const QString& renderer, int videoMemoryKB)
{
    GraphicCardInfo card;
    card.name = renderer;
    card.vendorId = vendorIdOf(vendor.isEmpty() ? renderer : vendor);
    card.dedicatedVideoMemoryMB = videoMemoryKB > 0 ? videoMemoryKB >> 10 : 0;
    return card;
}

int GraphicsAdapters::vendorIdOf(const QString& vendor)
{
    struct Maker
    {
        const char* words;
        int id;
    };
    static const Maker makers[] = {{"nvidia", 0x10de},
                                   {"amd|ati|advanced micro devices", 0x1002},
                                   {"intel", 0x8086}};
    for (const Maker& maker : makers) {
        const QRegularExpression named(QStringLiteral("\\b(%1)\\b").arg(QLatin1String(maker.words)),
                                       QRegularExpression::CaseInsensitiveOption);
        if (named.match(vendor).hasMatch())
            return maker.id;
    }
    return 0;
}
