/*
 * Walks a print from the plate upwards, one image per call of next(), and leaves each image's
 * height, exposure and motion values in the context's para. init() has to run first: it reads the
 * inputs, prepares the rule rows for the chosen mode and sets the start heights and the end of the
 * walk. Height bands and layer areas share step_(), which moves para up by one layer of the
 * profile in force. Model mode instead keeps an entry per claimed part, each with its own next
 * height and remaining exposure, and composes an image from the entries that are due. A false
 * result from next() ends the walk.
 */
#include "slicer/MultiProfileWalk.h"

#include "slicer/SlicerLog.h"

#include <algorithm>
#include <cmath>

namespace {

bool modelMode(const LayerWalkInputs& in)
{
    return in.enabled && in.mode == 1;
}

// The motion values of a bottom or a normal image of one profile.
void motionValues(LayerPara& p, const ProfilePrintPara& c, bool bottom)
{
    if (bottom) {
        p.layerLiftHeight = c.bottomLayerLiftHeight;
        p.layerLiftSpeed = c.bottomLayerLiftSpeed;
        p.layerLiftHeight2 = c.bottomLayerLiftHeight2;
        p.layerLiftSpeed2 = c.bottomLayerLiftSpeed2;
        // The second drop stage cannot be longer than the whole lift: lifts of 5 and 3 with a set
        // drop of 10 give 8.
        p.layerDropHeight2 = std::min(c.bottomLayerLiftHeight + c.bottomLayerLiftHeight2, c.bottomLayerDropHeight2);
        p.layerDropSpeed = c.bottomLayerDropSpeed;
        p.layerDropSpeed2 = c.bottomLayerDropSpeed2;
        p.layerRestTimeBeforeLift = c.bottomRestTimeBeforeLift;
        p.layerRestTimeAfterRetract = c.bottomRestTimeAfterRetract;
        p.layerRestTimeAfterLift = c.bottomRestTimeAfterLift;
        p.layerLightIntensityPWM = c.bottomLightIntensityPWM;
    } else {
        p.layerLiftHeight = c.normalLayerLiftHeight;
        p.layerLiftSpeed = c.normalLayerLiftSpeed;
        p.layerLiftHeight2 = c.normalLayerLiftHeight2;
        p.layerLiftSpeed2 = c.normalLayerLiftSpeed2;
        p.layerDropHeight2 = std::min(c.normalLayerLiftHeight + c.normalLayerLiftHeight2, c.normalLayerDropHeight2);
        p.layerDropSpeed = c.normalLayerDropSpeed;
        p.layerDropSpeed2 = c.normalLayerDropSpeed2;
        p.layerRestTimeBeforeLift = c.normalRestTimeBeforeLift;
        p.layerRestTimeAfterRetract = c.normalRestTimeAfterRetract;
        p.layerRestTimeAfterLift = c.normalRestTimeAfterLift;
        p.layerLightIntensityPWM = c.normalLightIntensityPWM;
    }
}

float exposureOf(const LayerPara& p, bool bottom)
{
    const ProfilePrintPara& c = p.config;
    const double normal = c.normalExposureTime, first = c.bottomLayerExposureTime;
    if (bottom) {
        // With strategy 1 the exposure runs in a straight line from the bottom value towards the
        // normal one. For 30 s and 3 s over a bottom height of 0.2, a layer top at 0.1 gives (3 -
        // 30) * 0.1 / 0.2 + 30 = 16.5 s.
        if (c.bottomExposureTimeStrategy == 1)
            return float((normal - first) * p.layerTopHeight / p.bottomHeight + first);
        return c.bottomLayerExposureTime;
    }
    // Transition layers close the gap in n + 1 equal steps. With n = 4, layers of 0.05, 30 s and 3
    // s, the first one (above = 0.05) gets 24.6 s and the fourth (0.2) 8.4 s. The limit of n + 0.5
    // layers, here 0.225, lies midway between the fourth and fifth layer, so rounding in the
    // heights cannot add or drop one.
    const int n = c.transitionLayerCount;
    const double above = p.layerTopHeight - p.bottomHeight;
    if (n != 0 && (n + 0.5) * c.layerHeight > above)
        return float((normal - first) * above / ((n + 1) * c.layerHeight) + first);
    return c.normalExposureTime;
}

void widen(LayerPara& entry, float bottom, float top)
{
    entry.partsBottom = std::min(entry.partsBottom, bottom);
    entry.partsTop = std::max(entry.partsTop, top);
}

// A part's range goes to its own entry and to the entry of both parts;
// only when neither exists to the entry of the unclaimed parts.
void addRange(std::map<int, LayerPara>& entries, int ownKey, int bothKey, float bottom, float top)
{
    bool placed = false;
    for (const int key : {ownKey, bothKey}) {
        auto it = entries.find(key);
        if (it != entries.end()) {
            widen(it->second, bottom, top);
            placed = true;
        }
    }
    if (!placed) {
        auto it = entries.find(LayerParaContext::unclaimedKey);
        if (it != entries.end())
            widen(it->second, bottom, top);
    }
}

} // namespace

void MultiProfileWalk::computeLayerValues(LayerPara& p, const LayerWalkInputs& inputs)
{
    // A layer is a bottom layer while its layerZ lies under bottomHeight. With 0.2 and layers of
    // 0.05, the centres 0.025 to 0.175 give four bottom layers and 0.225 is the first normal one.
    const bool bottom = double(p.bottomHeight) > p.layerZ;
    // Exposure and light-off time stay those of the entry's own profile, also in model mode, where
    // only the motion values are replaced below.
    p.layerExposureTime = exposureOf(p, bottom);
    p.layerLightOffTime = bottom ? p.config.bottomLightOffTime : p.config.lightOffTime;
    motionValues(p, p.config, bottom);
    // Motion is common to the whole job in model mode: the default profile's.
    if (modelMode(inputs))
        motionValues(p, inputs.profile(inputs.defaultProfile), bottom);
}

LayerPara MultiProfileWalk::newEntry_(const ProfilePrintPara& profile, int owner, double defaultHeight,
                                   const LayerWalkInputs& inputs)
{
    LayerPara e;
    e.config = profile;
    e.ownerModel = owner;
    // An inverted, empty range: the first widen() replaces both ends. An entry that never gets a
    // range keeps FLT_MAX as its bottom, which puts its next height out of reach, so it is never
    // due.
    e.partsBottom = FLT_MAX;
    e.partsTop = -FLT_MAX;
    // The bottom zone is measured with the profile's own layer height, while the entry steps by
    // the default profile's height.
    e.bottomHeight = float(profile.bottomLayerCount * profile.layerHeight);
    e.layerTopHeight = 0.0;
    e.layerZ = -defaultHeight / 2;
    e.nextLayerZ = defaultHeight / 2;
    // Comes last because it reads the bottom height and the layer heights set above.
    computeLayerValues(e, inputs);
    return e;
}

void MultiProfileWalk::initModelEntries_(LayerParaContext& ctx)
{
    const LayerWalkInputs& in = *ctx.inputs;
    const double hd = in.profile(in.defaultProfile).layerHeight;
    QSet<int> taken;
    // Rows are taken from last to first, so the later row wins a part that two rows claim. If row
    // 0 names a model with type 0 and row 1 names it with type 2, row 1 gets the supports and row
    // 0 is left with the body.
    for (int r = in.rows.size() - 1; r >= 0; --r) {
        const MultiProfileItem& row = in.rows[r];
        for (const QString& name : row.modelName)
            for (const LayerWalkModel& model : in.models) {
                if (model.name != name)
                    continue;
                const int body = model.id | LayerParaContext::bodyBit;
                const int supports = model.id | LayerParaContext::supportBit;
                const bool bodyFree = !taken.contains(body), supportsFree = !taken.contains(supports);
                QVector<int> keys;
                int key = 0;
                if (row.typeIndex == 1 && bodyFree) {
                    keys = {body};
                    key = body;
                } else if (row.typeIndex == 2 && supportsFree) {
                    keys = {supports};
                    key = supports;
                } else if (row.typeIndex == 0 && (bodyFree || supportsFree)) {
                    // When both parts are free they share one entry and so are always exposed
                    // together. If one is taken, the entry goes under the key of the other, where
                    // addRange() looks for it.
                    if (bodyFree && supportsFree) {
                        keys = {body, supports};
                        key = model.id | LayerParaContext::bothBits;
                    } else {
                        key = bodyFree ? body : supports;
                        keys = {key};
                    }
                }
                // Nothing of this model is left for the row, so no entry may be made; it would
                // expose a part twice.
                if (keys.isEmpty())
                    continue;
                for (int k : keys)
                    taken.insert(k);
                LayerPara entry = newEntry_(in.profile(row.profileName), model.id, hd, in);
                entry.partKeys = keys;
                ctx.modelEntries[key] = entry;
            }
    }
    // Parts that no row has claimed share one entry with the current profile and no owner, so that
    // they are still printed.
    QVector<int> rest;
    for (const LayerWalkModel& model : in.models)
        for (const int key : {model.id | LayerParaContext::bodyBit, model.id | LayerParaContext::supportBit})
            if (!taken.contains(key))
                rest.append(key);
    if (!rest.isEmpty()) {
        LayerPara entry = newEntry_(in.profile(in.currentProfile), -1, hd, in);
        entry.partKeys = rest;
        ctx.modelEntries[LayerParaContext::unclaimedKey] = entry;
    }
}

void MultiProfileWalk::initHeightRows_(LayerParaContext& ctx)
{
    const LayerWalkInputs& in = *ctx.inputs;
    // If every row is passed over, started stays false and init() falls back to the current
    // profile without an upper end.
    for (; ctx.profileIndex < in.rows.size(); ++ctx.profileIndex) {
        const MultiProfileItem& row = in.rows[ctx.profileIndex];
        ctx.para.config = in.profile(row.profileName);
        ctx.rangeEnd = row.endHeight;
        // Rows that end within the first half layer are passed over.
        if (double(row.endHeight) > ctx.para.config.layerHeight / 2) {
            ctx.started = true;
            return;
        }
    }
}

void MultiProfileWalk::initAreaRows_(LayerParaContext& ctx)
{
    const LayerWalkInputs& in = *ctx.inputs;
    int start = 0;
    for (int i = 0; i < in.rows.size(); ++i) {
        // Entries are keyed by row index, which nextAreaImage_() uses to fetch the settings of the
        // row it picks.
        LayerPara entry;
        entry.config = in.profile(in.rows[i].profileName);
        qCDebug(slicerLog) << "init : " << entry.config.layerHeight;
        ctx.areaEntries[i] = entry;
        // The thinnest layers step the walk; on equal heights the later row.
        if (entry.config.layerHeight <= ctx.areaEntries[start].config.layerHeight)
            start = i;
    }
    ctx.para.config = ctx.areaEntries[start].config;
    ctx.started = true;
    // Area rows have no upper height, so the top of the parts ends the walk.
    ctx.rangeEnd = FLT_MAX;
}

// Needs the model entries in place and para's range reset. A model's supports widen only the
// entries; para's top comes from the models alone.
void MultiProfileWalk::addSceneRanges_(LayerParaContext& ctx)
{
    const LayerWalkInputs& in = *ctx.inputs;
    for (const LayerWalkModel& model : in.models) {
        if (modelMode(in)) {
            addRange(ctx.modelEntries, model.id | LayerParaContext::bodyBit, model.id | LayerParaContext::bothBits,
                     model.bottom, model.top);
            if (model.hasSupports)
                addRange(ctx.modelEntries, model.id | LayerParaContext::supportBit,
                         model.id | LayerParaContext::bothBits, model.supportBottom, model.supportTop);
        }
        ctx.para.partsTop = std::max(ctx.para.partsTop, model.top);
    }
    // The walk stops at the build height even when a model reaches higher: tops of 210 with a
    // build height of 200 give 200.
    ctx.para.partsTop = std::min(ctx.para.partsTop, in.buildHeight);
    // Each entry starts at the bottom of its own parts.
    for (auto& [key, entry] : ctx.modelEntries)
        entry.nextLayerZ += std::max(entry.partsBottom, 0.0f);
}

void MultiProfileWalk::init(LayerParaContext& ctx)
{
    // next() refuses to work without inputs, so a context that has none gets a default set.
    if (!ctx.inputs)
        ctx.inputs = std::make_shared<const LayerWalkInputs>();
    const LayerWalkInputs& in = *ctx.inputs;
    ctx.profileIndex = 0;
    ctx.para.layerZ = 0.0;
    ctx.mode = in.mode;
    ctx.started = false;
    ctx.modelEntries.clear();
    ctx.areaEntries.clear();
    ctx.activeParts.clear();
    if (in.enabled) {
        if (in.mode == 1)
            initModelEntries_(ctx);
        else if (in.mode == 0)
            initHeightRows_(ctx);
        else if (!in.rows.isEmpty())
            initAreaRows_(ctx);
    }
    // Also taken in model mode, which never sets started: para then begins with the current
    // profile, and the entries carry the settings of the parts.
    if (!ctx.started) {
        ctx.para.config = in.profile(in.currentProfile);
        ctx.rangeEnd = FLT_MAX;
    }
    // next() raises the index before it works, so the first image gets index 0.
    ctx.layerIndex = -1;
    ctx.effectiveBottomCount = 0;
    ctx.para.partsBottom = 0.0f;
    ctx.para.partsTop = 0.0f;

    // The compensation is a percentage that divides the height: at 200 a layer of 0.05 becomes
    // 0.025. The start heights and the bottom height below have to use the scaled value.
    float w = float(ctx.para.config.layerHeight);
    if (ctx.para.config.bShrinkageXYRatio)
        w = w / (ctx.para.config.zShrinkageCompensation / 100);
    ctx.para.config.layerHeight = w;
    // layerZ is the middle of a layer. Starting half a layer under the plate, the first step of a
    // 0.05 walk lands on 0.025 with its top at 0.05.
    ctx.para.layerZ = -w / 2;
    ctx.para.nextLayerZ = w / 2;
    ctx.para.bottomHeight = float(ctx.para.config.bottomLayerCount) * w;
    ctx.para.layerTopHeight = 0.0;
    computeLayerValues(ctx.para, in);
    // Runs last, as it raises the top that was just reset to zero and moves the entries made
    // above.
    addSceneRanges_(ctx);
}

// Moves para up one layer: with 0.05 the middle goes from 0.025 to 0.075 and the top from 0.05 to
// 0.1. d is the default profile, or null when multi-profile slicing is off and the profile's own
// values stand.
void MultiProfileWalk::step_(LayerParaContext& ctx, const ProfilePrintPara* d)
{
    LayerPara& p = ctx.para;
    const double height = p.config.layerHeight;
    p.layerZ = p.nextLayerZ;
    p.layerTopHeight += height;
    p.nextLayerZ += height;
    if (d) {
        // These stay common to the whole job.
        p.config.bottomLayerCount = d->bottomLayerCount;
        p.config.lightOffTime = d->lightOffTime;
        p.config.bottomLightOffTime = d->bottomLightOffTime;
        p.config.transitionLayerCount = d->transitionLayerCount;
        p.config.bottomLayerLiftHeight = d->bottomLayerLiftHeight;
        p.config.bottomLayerLiftHeight2 = d->bottomLayerLiftHeight2;
        p.config.bottomLayerLiftSpeed = d->bottomLayerLiftSpeed;
        p.config.bottomLayerLiftSpeed2 = d->bottomLayerLiftSpeed2;
    }
    // bottomHeight is not touched here, so a change of profile on the way up does not move the end
    // of the bottom zone fixed by init().
    computeLayerValues(p, *ctx.inputs);
    if (double(p.bottomHeight) > p.layerZ) {
        ctx.lastBottomLayer = ctx.layerIndex;
        ++ctx.effectiveBottomCount;
    }
}

// One height can take several images. If two entries are due with 2 s and 5 s, the first image
// shows both for 2 s; the first entry then moves up, the second keeps its height with 3 s left,
// and the next call shows it alone for 3 s.
bool MultiProfileWalk::nextModelImage_(LayerParaContext& ctx, const ProfilePrintPara& d)
{
    ctx.activeParts.clear();
    float due = FLT_MAX;
    for (const auto& [key, entry] : ctx.modelEntries)
        due = std::min(due, float(entry.nextLayerZ));
    // Each entry adds up its heights on its own, and due is rounded to float, so entries within
    // 0.001 of the lowest height count as the same layer.
    std::vector<LayerPara*> dueEntries;
    for (auto& [key, entry] : ctx.modelEntries)
        if (std::fabs(entry.nextLayerZ - double(due)) < 0.001)
            dueEntries.push_back(&entry);
    // Every entry has finished its last layer.
    if (dueEntries.empty() || due == FLT_MAX)
        return false;
    float shortest = FLT_MAX;
    for (const LayerPara* e : dueEntries)
        shortest = std::min(shortest, e->layerExposureTime);

    LayerPara& p = ctx.para;
    const double defaultHeight = d.layerHeight;
    // Without a positive default height the entries would never rise and the walk would not end.
    // The negated test catches NaN too.
    if (!(defaultHeight > 0))
        return false;
    // The default profile decides which motion the image gets, as motion is common to the job.
    // effectiveBottomCount counts images here, so a bottom height split into two images adds two.
    const bool bottom = double(due) < d.bottomLayerCount * defaultHeight;
    motionValues(p, d, bottom);
    if (bottom)
        ++ctx.effectiveBottomCount;
    p.config.bottomLayerCount = d.bottomLayerCount;
    p.config.transitionLayerCount = d.transitionLayerCount;
    p.config.bottomEdgeExposureMM = d.bottomEdgeExposureMM;
    p.config.bottomEdgeExposureTimeS = d.bottomEdgeExposureTimeS;
    p.config.bottomLayerExposureTime = d.bottomLayerExposureTime;

    // The longest light-off time among the due entries applies, so none gets less than its profile
    // asks for.
    float lightOff = -FLT_MAX;
    for (const LayerPara* e : dueEntries)
        lightOff = std::max(lightOff, e->layerLightOffTime);
    p.layerLightOffTime = lightOff;
    for (LayerPara* e : dueEntries) {
        // Every due part is lit in this image, whether or not its exposure ends with it.
        for (int key : e->partKeys)
            ctx.activeParts.insert(key);
        e->layerExposureTime -= shortest;
        // Time is still left: the entry keeps its nextLayerZ and is due again on the next call.
        if (std::fabs(e->layerExposureTime) >= 0.001f)
            continue;
        // This entry has finished its layer.
        e->layerZ = e->layerTopHeight = e->nextLayerZ;
        const double next = double(due) + defaultHeight;
        // FLT_MAX marks an entry that is done. With a top of 10 and a layer at 9.975, the next
        // would be 10.025, so the entry is retired; once all are, the check for due entries ends
        // the walk.
        e->nextLayerZ = next > double(e->partsTop) ? double(FLT_MAX) : next;
        // Refills the exposure that was just counted down to about zero; without it the entry's
        // next image would have no time.
        computeLayerValues(*e, *ctx.inputs);
        if (double(e->bottomHeight) > e->layerZ)
            ctx.lastBottomLayer = ctx.layerIndex;
    }
    p.layerZ = p.layerTopHeight = due;
    p.layerExposureTime = shortest;
    return p.partsTop >= due;
}

bool MultiProfileWalk::nextAreaImage_(LayerParaContext& ctx, const ProfilePrintPara& d, int tag)
{
    const LayerWalkInputs& in = *ctx.inputs;
    // A caller with slicerTag keeps the profile already in the context: no area is measured, no
    // row is picked and nothing is written back.
    if (tag != slicerTag) {
        const float area = in.areaAt ? in.areaAt(ctx.para.nextLayerZ) : 0.0f;
        int row = -1;
        // The first row whose end area exceeds the measured one wins, so rows should be read in
        // order: with ends of 100 and 500, an area of 99 takes row 0 and exactly 100 takes row 1.
        for (int i = 0; i < in.rows.size() && row < 0; ++i)
            if (in.rows[i].endArea > area)
                row = i;
        if (row >= 0) {
            ctx.profileIndex = row;
            ctx.para.config = ctx.areaEntries[row].config;
        } else {
            // The area is larger than every row allows: the current profile applies, while the
            // index rests on the last row.
            ctx.profileIndex = in.rows.size() - 1;
            ctx.para.config = in.profile(in.currentProfile);
        }
    }
    if (ctx.para.nextLayerZ > double(ctx.rangeEnd) || !(ctx.para.config.layerHeight > 0))
        return false;
    step_(ctx, &d);
    // Written after the step, so the heights are those of the image just made.
    if (tag != slicerTag && in.writeBack)
        in.writeBack(ctx.layerIndex, ctx.para.layerZ, ctx.para.layerTopHeight);
    return double(ctx.para.partsTop) >= ctx.para.layerZ;
}

bool MultiProfileWalk::nextBandImage_(LayerParaContext& ctx, const ProfilePrintPara& d)
{
    const LayerWalkInputs& in = *ctx.inputs;
    // Loops because a band can be thinner than the step into it; such bands are passed over.
    while (ctx.para.nextLayerZ > double(ctx.rangeEnd)) {
        ++ctx.profileIndex;
        if (ctx.profileIndex > in.rows.size())
            return false;
        // One index past the rows stands for everything above the last band, sliced with the
        // current profile and without an end.
        if (ctx.profileIndex < in.rows.size()) {
            ctx.para.config = in.profile(in.rows[ctx.profileIndex].profileName);
            ctx.rangeEnd = in.rows[ctx.profileIndex].endHeight;
        } else {
            ctx.para.config = in.profile(in.currentProfile);
            ctx.rangeEnd = FLT_MAX;
        }
        // The next middle is laid out again from the last layer with the new height: from 9.975 a
        // change to 0.1 gives 10.075, which the loop then tests against the new band's end.
        ctx.para.nextLayerZ = ctx.para.layerZ + ctx.para.config.layerHeight;
    }
    // A profile without a usable layer height would step in place for ever.
    if (!(ctx.para.config.layerHeight > 0))
        return false;
    step_(ctx, in.enabled ? &d : nullptr);
    return double(ctx.para.partsTop) >= ctx.para.layerZ;
}

// Call after init(). The index also rises on the call that returns false, so the count of images
// has to come from the successful calls.
bool MultiProfileWalk::next(LayerParaContext& ctx, int callerTag)
{
    if (!ctx.inputs)
        return false;
    const LayerWalkInputs& in = *ctx.inputs;
    ++ctx.layerIndex;
    const ProfilePrintPara& defaults = in.profile(in.defaultProfile);
    if (modelMode(in))
        return nextModelImage_(ctx, defaults);
    // Area mode without rows has no entries and goes through the band walk, where init() has left
    // the current profile and no upper end.
    if (in.enabled && in.mode == 2 && !ctx.areaEntries.empty())
        return nextAreaImage_(ctx, defaults, callerTag);
    return nextBandImage_(ctx, defaults);
}
