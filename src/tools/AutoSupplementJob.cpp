/*
 * Turns the supports a model already has into points on its surface, passes these to the point
 * search, then runs the support group if that search succeeded. exec gathers the target models
 * first and handles them one by one, looking up each model's group by id both before and after the
 * search. existingContacts copies its probes under the group's mutex and runs the hit tests once
 * that is released. applyOutcome requests the layout and clears the busy flag that the owner's
 * redo raised.
 */
#include "tools/AutoSupplementJob.h"

#include <QMutexLocker>

#include <limits>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "core/printerHelper.h"
#include "support/AutoSupportPort.h"
#include "support/ShownSelectedModels.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "tools/AutoSupplementOp.h"
#include "tools/ToolsProxy.h"

namespace {

// What the contact search needs of a part, copied under the group's lock.
struct ContactProbe
{
    QVector3D from;
    QVector3D towards;
    float radius = 0.0f;
};

QVector3D midpoint(const SupportPart* part)
{
    return (part->start + part->end) / 2.0f;
}

// The top ball nearest the tip's start among those around it.
const SupportPart* ballOfTip(const QList<SupportPart*>& parts, const SupportPart* tip)
{
    const SupportPart* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const SupportPart* ball : parts) {
        if (ball->type != TopBall || !printerHelper::nearlyEqual3f(midpoint(ball), tip->start, ball->sizeStart))
            continue;
        const double distance = printerHelper::squaredDistance3f(midpoint(ball), tip->start);
        // Strictly less, so of two balls equally near, the one earlier in the list is kept.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = ball;
        }
    }
    return best;
}

const SupportPart* jointOfSmallPillar(const QList<SupportPart*>& parts, const SupportPart* pillar)
{
    // Takes the first joint within 0.002 of the pillar's start, without comparing distances as
    // ballOfTip does.
    for (const SupportPart* joint : parts)
        if (joint->type == Joint && printerHelper::nearlyEqual3f(midpoint(joint), pillar->start, 0.002))
            return joint;
    return nullptr;
}

} // namespace

AutoSupplementJob::AutoSupplementJob(AutoSupplementOp* owner) : op(owner)
{
    name = QStringLiteral("autoSupplementJob");
    reportProgress = true;
}

std::vector<QVector3D> AutoSupplementJob::existingContacts(SupportGroup* group)
{
    std::vector<ContactProbe> probes;
    {
        // Held through the companion search too, since that walks the same list of parts.
        QMutexLocker lock(&group->mutex);
        for (const SupportPart* part : group->parts) {
            const SupportPart* companion = nullptr;
            if (part->type == TopTip)
                companion = ballOfTip(group->parts, part);
            else if (part->type == SmallPillar)
                companion = jointOfSmallPillar(group->parts, part);
            else
                continue;
            ContactProbe probe;
            probe.towards = midpoint(part);
            if (companion) {
                // Starts one companion radius beyond the part's start, on the side away from its
                // end: with start (0, 0, 10), end (0, 0, 8) and a companion size of 0.3, the probe
                // runs from (0, 0, 10.3) towards (0, 0, 9).
                probe.from = part->start + companion->sizeStart * (part->start - part->end).normalized();
                probe.radius = companion->sizeStart;
            } else {
                probe.from = part->start;
                probe.radius = part->sizeStart;
            }
            probes.push_back(probe);
        }
    }
    std::vector<QVector3D> contacts;
    for (const ContactProbe& probe : probes) {
        QVector3D hit;
        float distance = 0.0f;
        // A probe without a hit adds nothing, so the contacts don't match the parts by index.
        if (group->findModelHit(probe.from, probe.towards, probe.radius, hit, distance))
            contacts.push_back(hit);
    }
    return contacts;
}

void AutoSupplementJob::exec()
{
    ModelSet* scene = ModelSet::getInstance();
    const std::vector<Model*> models = scene->models();
    const ShownSelectedModels chosen = ShownSelectedModels::read(models);
    std::vector<Model*> targets;
    for (Model* model : models)
        if (model && !model->_m_deleted && chosen.contains(model))
            targets.push_back(model);
    for (Model* model : targets) {
        // The list was made before the first model's work began, so a model may have been removed
        // by its turn.
        if (!scene->contains(model) || model->_m_deleted)
            continue;
        SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
        // Progress starts over for each model; one without a group stays at 0.05.
        setProgress(0.05f);
        if (!group)
            continue;
        const std::vector<QVector3D> contacts = existingContacts(group);
        setProgress(0.1f);
        const bool determined = AutoSupportPort::instance()->determineAroundContacts(group, model, contacts, this);
        // The group may have gone with its model meanwhile.
        group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
        if (group && determined) {
            if (group->engine)
                group->engine->reportingJob = this;
            group->exec();
        }
        setProgress(1.0f);
    }
}

void AutoSupplementJob::applyOutcome()
{
    if (errorText.isEmpty())
        ToolsProxy::getInstance()->doOperation(QStringLiteral("autoLayout"), QStringLiteral("method"),
                                               QStringLiteral("Default"), false);
    // Cleared after an error too; only the layout depends on errorText.
    op->busy = false;
}
