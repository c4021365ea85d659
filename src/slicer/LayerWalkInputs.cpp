/*
 * Gathers printer values, rules and profiles into one shared object, and separately measures the
 * height range of each model not marked deleted. Profiles are loaded once by capture, so later
 * lookups only search the stored table and fall back when a name is missing. Model heights and
 * support heights share one origin, which makes them directly comparable.
 */
#include "slicer/LayerWalkInputs.h"

#include "core/ElementMesh.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>

const ProfilePrintPara& LayerWalkInputs::profile(const QString& name) const
{
    // The result refers into the table or to a static empty profile, so it must not be kept past a
    // change to the table or the end of this object.
    auto it = profiles.constFind(name);
    if (it != profiles.constEnd())
        return *it;
    it = profiles.constFind(currentProfile);
    if (it != profiles.constEnd())
        return *it;
    static const ProfilePrintPara empty{};
    return empty;
}

std::shared_ptr<LayerWalkInputs> LayerWalkInputs::capture(bool enabled, int mode, const QList<MultiProfileItem*>& rules)
{
    auto in = std::make_shared<LayerWalkInputs>();
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    in->enabled = enabled;
    in->mode = mode;
    for (const MultiProfileItem* item : rules)
        in->rows.append(*item);
    in->currentProfile = machine->currProfile;
    // A printer without a default profile uses its current one, so both names are filled the same
    // way.
    in->defaultProfile = machine->defaultProfileName.isEmpty() ? machine->currProfile : machine->defaultProfileName;
    in->buildHeight = float(machine->machineHeight);
    QStringList names{in->currentProfile, in->defaultProfile};
    for (const MultiProfileItem& item : in->rows)
        names.append(item.profileName);
    // Rows often share a profile; the test keeps a repeated name from being loaded again.
    for (const QString& name : names)
        if (!in->profiles.contains(name))
            in->profiles[name].loadFromConfig(name);
    return in;
}

void LayerWalkModel::addSupportMesh(float originZ, const ElementMesh& mesh)
{
    QVector3D min, max;
    mesh.boundingBox(&min, &max);
    if (min.z() > max.z())
        return;
    const float low = originZ + min.z(), high = originZ + max.z();
    // The first mesh sets both ends outright. Merging with the initial 0 would drag the bottom of
    // supports at 5 to 7 down to 0.
    supportBottom = hasSupports ? std::min(supportBottom, low) : low;
    supportTop = hasSupports ? std::max(supportTop, high) : high;
    hasSupports = true;
}

std::vector<LayerWalkModel> LayerWalkInputs::sceneModels()
{
    std::vector<LayerWalkModel> out;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        LayerWalkModel m;
        m.id = model->_m_id;
        m.name = model->_m_displayName.isEmpty() ? model->_m_name : model->_m_displayName;
        const float originZ = model->_m_position.z() + model->_m_lift;
        m.bottom = originZ + model->_m_boxMin.z();
        m.top = originZ + model->_m_boxMax.z();
        if (SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id)) {
            // Held while the parts are walked, so that code taking the same mutex cannot change
            // the list meanwhile.
            QMutexLocker lock(&group->mutex);
            for (SupportPart* part : group->parts)
                m.addSupportMesh(originZ, part->mesh);
        }
        out.push_back(m);
    }
    return out;
}
