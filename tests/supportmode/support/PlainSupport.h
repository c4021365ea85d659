#pragma once

#include <QVector3D>

class SupportGroup;

// Puts one straight support under the model point (the group's frame): a
// tip down from it, a pillar and a base on the platform, all sized by the
// support parameters. Takes the render lock, as the editor's own edits
// run inside the render pass. The window tests that edit supports start
// from it, so that their fixture does not depend on what the placer builds
// for a click.
void addPlainSupport(SupportGroup* group, const QVector3D& underside);
