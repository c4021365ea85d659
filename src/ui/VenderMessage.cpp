#include "ui/VenderMessage.h"

#include "ui/MyMessageDialog.h"

bool VenderMessage::askPluginRepeat(Handler keep, Handler useNew, Handler close, void* userValue)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    box->setBtn1Text(tr("Keep the original plugin"));
    box->setBtn2Text(tr("Use new plugin"));
    return box->showYesNo(tr("Plugin Repeat"),
                          tr("Does the load plugins partially or completely duplicate the printer supported by the "
                             "existing plugins, keep the original plugins, or load and replace the original plugins?"),
                          std::move(keep), std::move(useNew), std::move(close), userValue);
}

bool VenderMessage::askGiveUpPlugin(Handler yes, Handler no, Handler close, void* userValue)
{
    return MyMessageDialog::getInstance()->showYesNo(
        tr("Warning"), tr("Do you want to give up applying the current plugin to the software?"), std::move(yes),
        std::move(no), std::move(close), userValue);
}

bool VenderMessage::showMessage(const QString& title, const QString& text)
{
    return MyMessageDialog::getInstance()->showInfo(title, text, nullptr, nullptr);
}
