/*
 * Converts the print summary to JSON text and back; the four member names stand once in each
 * direction and must stay the same in both.
 */
#include "driver/MachinePrintInfo.h"

using nlohmann::json;

std::string MachinePrintInfo::toJsonString() const
{
    return JsonRecordText::write(
        json{{"print_time", print_time}, {"volume", volume}, {"cost", cost}, {"currency", currency}});
}

void MachinePrintInfo::apply_(const json& object)
{
    using JsonRecordText::take;
    take(object, "print_time", print_time);
    take(object, "volume", volume);
    take(object, "cost", cost);
    take(object, "currency", currency);
}

JsonRecordText::Result MachinePrintInfo::fromJsonString(const std::string& text)
{
    // This lambda may call the private apply_ because it is written inside a member function.
    return JsonRecordText::readRecord(*this, text,
                                      [](MachinePrintInfo& record, const json& object) { record.apply_(object); });
}
