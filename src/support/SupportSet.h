#pragma once

#include <QList>
#include <QObject>

#include <vector>

class SupportGroup;
class SupportPart;

// The controller of support editing; owns one support group per model.
// Created on first use on the GUI thread.
class SupportSet : public QObject
{
    Q_OBJECT
public:
    static SupportSet* getInstance();

    // The first group with that model id, created and appended when there
    // is none (never null).
    SupportGroup* getSupportGroup(int modelId);
    // The same search without creating: null when there is none.
    SupportGroup* findSupportGroup(int modelId) const;

    // Step the support editor's own history, which undo and redo use while
    // the view is in support mode.
    void undo();
    void redo();

    // One group per model that has supports; owned.
    QList<SupportGroup*> supportGroups;
    // Colour of unselected support parts, 0xRRGGBB (the "supportColor"
    // default until the settings are read).
    quint32 supportColorRgb = 0xacc8c8;
    // Parts of an addition in progress or of the real-time preview: shown,
    // but not part of the saved supports.
    std::vector<SupportPart*> highlightParts;

private:
    SupportSet() = default;
};
