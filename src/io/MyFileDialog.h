#pragma once

#include "settings/FileDialogPort.h"
#include "slicer/ExportFilterPort.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct FileRequestOutcome;
class QFileDialog;

// The facade through which every open, save and folder dialog is shown: a
// kind string picks form, title, filter and start path, and the chosen path
// goes to the service that acts on that kind. It also proposes names and
// folders for exported slice files. GUI thread only.
class MyFileDialog : public QObject, public FileDialogPort, public ExportFilterPort
{
    Q_OBJECT
    Q_PROPERTY(QStringList defaultExportFileSuffixList READ getDefaultExportFileSuffixList NOTIFY
                   defaultExportFileSuffixList_Notify)
    Q_PROPERTY(QString lastRecordSaveName READ getLastRecordSaveName WRITE setLastRecordSaveName NOTIFY
                   lastRecordSaveName_Notify)
public:
    enum class Form { Directory, OpenFile, OpenFiles, SaveFile };

    // What a dialog is asked to show.
    struct Request
    {
        Form form = Form::OpenFile;
        QString title;
        QString start;
        QString filter;
        // A typed suffix of a known format the filters lack is refused,
        // never replaced: the file would be another format than asked for.
        bool refuseOtherFormats = false;
    };
    // What the user picked: no paths when cancelled.
    struct Answer
    {
        QStringList paths;
        QString selectedFilter;
    };
    // Shows one dialog and waits for it. Tests put their own in place, so no
    // modal widget ever opens in a test run.
    using DialogRunner = std::function<Answer(const Request&)>;
    // Acts on an accepted path of a kind whose service lives elsewhere.
    using KindAction = std::function<void(const QStringList& paths)>;
    // Records a usage-report value (key, value).
    using UsageReport = std::function<void(const QString& key, const QString& value)>;

    static MyFileDialog* getInstance();
    // The program's own dialog, the runner in place unless a test put
    // another: a test that types into the dialog as a user does runs it.
    static Answer runWidgetDialog(const Request& request);
    // The detail view's Size, Type and Date columns take the width their
    // texts need, the name column what is left: the dialog's own widths cut
    // a size to "60···iB".
    static void fitDetailColumns(QFileDialog& dialog);

    // --- dialogs -------------------------------------------------------------
    // Runs the dialog of the kind; true when a known kind was accepted.
    Q_INVOKABLE bool show(QString type) override;
    // The project save for a caller that goes on only once the project is
    // written: `written` runs once, with false when the dialog is cancelled,
    // a taken name is not to be replaced or the save fails.
    using ProjectSaveWaiter = std::function<void(bool written)>;
    void showSaveProject(ProjectSaveWaiter written);
    // The request a kind would show now; false for an unknown kind.
    bool requestForKind(const QString& type, Request* out) const;
    static QString mergePluginFilters(const QStringList& builtIn, const QStringList& pluginFilters,
                                      const QString& pluginPatterns);
    QString mergeExportFilters(const QStringList& builtIn, const QStringList& pluginFilters,
                               const QString& pluginPatterns) override
    {
        return mergePluginFilters(builtIn, pluginFilters, pluginPatterns);
    }
    // Loads the model files named on the command line.
    void loadFileFromArgument();
    // Services that are not part of this program's core (screenshots,
    // printer transfer, translations, plug-in packages, usage report)
    // register what their kinds do here.
    void setKindAction(const QString& kind, KindAction action);
    // The file name a kind's dialog proposes, asked when it opens.
    void setKindStartName(const QString& kind, std::function<QString()> name);

    // Writes the current printer's profile keys (all profiles or only the
    // current one); false without a current printer or when writing failed.
    bool exportProfiles(const QString& path, bool onlyCurrentProfile);
    // Writes the support parameters of an export kind (weight presets,
    // automatic-support values, all support profiles); false, with a
    // message, when there is nothing to write or writing failed.
    bool exportSupportParameters(const QString& type, const QString& path);

    QString getLastRecordSaveName() const;
    void setLastRecordSaveName(QString name);
    QStringList getDefaultExportFileSuffixList() const;

    // --- export naming -------------------------------------------------------
    Q_INVOKABLE QString getDefaultExportFileBaseName() const;
    Q_INVOKABLE QString getDefaultExportFileSuffix() const;
    QString exportFilter() const;
    Q_INVOKABLE void updateDefaultExportFileSuffixList();
    Q_INVOKABLE QString generateFormatFileName(QString format, QString f) const;
    Q_INVOKABLE QString getUniqueFileName(QString format, QString s) const;
    Q_INVOKABLE QString getDefaultExportDir() const;
    Q_INVOKABLE QString getDefaultSaveAsDir() const;
    Q_INVOKABLE void setDefaultExportDir(QString s);
    Q_INVOKABLE void setDefaultSaveAsDir(QString s);
    Q_INVOKABLE bool isValidDir(QString s) const;
    // Exports the current slice result (before it is sent to a printer) and
    // remembers its suffix.
    void exportSlicedFile(const QString& path);
    static QString moveFilterToFront_(const QString& filters, const QString& pattern);
    // The date tokens filled from a given moment (generateFormatFileName
    // reads the clock once and calls this).
    static QString fillDateTokens(QString format, const QString& f, const QDateTime& moment);

    // One-shot: the next model writer writes only the selected models.
    bool saveSelectedOnly = false;
    bool argumentFileGiven = false;
    QStringList argumentFiles;
    // The command-line arguments that name no file the program can open,
    // told of once the files are loaded; `there` when something of the name
    // exists all the same (a folder, a name no decoding reaches).
    struct UnopenedArgument
    {
        QString path;
        bool there = false;
    };
    QVector<UnopenedArgument> unopenedArguments;
    QStringList defaultExportFileSuffixList;
    QString lastRecordSaveName;

    DialogRunner dialogRunner;
    UsageReport usageReport;

public slots:
    void onFilterSelected(QString str);
    void onFileSelected(QString str);

signals:
    void defaultExportFileSuffixList_Notify();
    void lastRecordSaveName_Notify();

private:
    MyFileDialog();
    bool show_(const QString& type, const ProjectSaveWaiter& written);
    QString defaultBaseName_() const;
    QString chooseDirectory_(const Request& request);
    QString chooseOpenFile_(const Request& request);
    QStringList chooseOpenFiles_(const Request& request);
    QString chooseSaveFile_(const Request& request);
    static QString fixSaveName_(const QString& chosen, const QString& selectedFilter, const QString& filters);
    static QString typedFileName_(const QString& chosen);
    static bool refusesNamelessFile_(const QString& chosen, const Request& request);
    static bool refusesFormatOf_(const QString& chosen, const Request& request);
    QStringList runForm_(const Request& request);
    bool act_(const QString& type, const QStringList& paths);
    bool actOnFiles_(const QString& type, const QStringList& paths);
    bool actOnSaves_(const QString& type, const QString& path);
    bool actOnSettings_(const QString& type, const QString& path);
    // Merges a support parameter file once its values are usable.
    void importSupportParameters_(const QString& type, const QString& path);
    void loadUserFile_(const QString& file);
    // What follows a project save once the file is safely written.
    enum class AfterProjectSave { Nothing, NewProject, Close };
    void saveProject_(const QString& path, AfterProjectSave then);
    static void projectWritten_(const FileRequestOutcome& outcome);
    static void awaitedProjectWritten_(const FileRequestOutcome& outcome);
    static void forgetUnwrittenProjectPath_(const QString& path);
    void rememberExportSuffix_(const QString& path);
    static QString cleanName_(QString text);
    static QString baseNameOf_(const QString& path);

    QHash<QString, KindAction> kindActions;
    QHash<QString, std::function<QString()>> kindStartNames;
    // Handed from show_ to the save it starts, within one call.
    ProjectSaveWaiter projectSaveWaiter_;
};
