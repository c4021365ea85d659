#include "startup/BuiltinFormats.h"

#include "formats/CWSMesh.h"
#include "formats/CxDlp.h"
#include "formats/GooDlpFormat.h"
#include "formats/LumorasMesh.h"
#include "formats/SLCMesh.h"
#include "formats/WowMesh.h"
#include "formats/ZelDlp.h"
#include "formats/ZipSlicerImage.h"
#include "io/CADFormatMesh.h"
#include "io/GcodeMesh.h"
#include "io/MeshLoaderProxy.h"
#include "io/ObjMesh.h"
#include "io/PrjMesh.h"
#include "io/STLMesh.h"
#include "io/SvgxMesh.h"
#include "picture/PictureMesh.h"
#include "picture/SvgMesh.h"
#include "plugin/PluginSlicerDeal.h"

namespace {
using LoaderGetter = MeshLoaderBase* (*)();

template <typename Format>
MeshLoaderBase* loaderOf()
{
    return Format::getInstance();
}

// The order decides overlapping suffixes.
const LoaderGetter builtinFormats[] = {
    loaderOf<STLMesh>,
    loaderOf<PrjMesh>,
    loaderOf<ObjMesh>,
    loaderOf<ZelDlp>,
    loaderOf<ZipSlicerImage>,
    loaderOf<SLCMesh>,
    loaderOf<WowMesh>,
    loaderOf<CxDlp>,
    loaderOf<LumorasMesh>,
    loaderOf<SvgxMesh>,
    // Lists the zip suffixes too, but the zip loader comes first: only "cws" reaches it.
    loaderOf<CWSMesh>,
    loaderOf<GooDlpFormat>,
    loaderOf<GcodeMesh>,
    loaderOf<CADFormatMesh>,
    loaderOf<SvgMesh>,
    loaderOf<PictureMesh>,
    // Last: a suffix a built-in format serves never reaches a plug-in.
    loaderOf<PluginSlicerDeal>,
};
} // namespace

void registerBuiltinFormats(MeshLoaderProxy* registry)
{
    for (LoaderGetter loader : builtinFormats)
        registry->registerLoader(loader());
}

void installBuiltinFormats()
{
    MeshLoaderProxy::installBuiltinFormats(&registerBuiltinFormats);
}
