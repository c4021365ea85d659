/*
 * Checks how the resin, layer and print-information records are written as JSON text and read
 * back. Most tests fill a record, pass text through fromJsonString and compare toJsonString before
 * and after, so a change in any written member shows. The reading rules they fix are that absent
 * members keep their values, that valid JSON which is no object is accepted without effect, and
 * that a refused text changes nothing at all. The printer tables supply realistic starting values
 * and are checked against each other first.
 */
#include <QtTest>

#include "driver/LumoraMachines.h"
#include "driver/LumoraResins.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "driver/ResinPara.h"

namespace {

// Takes the default property and the slice parameters of one printer from the shared tables;
// slice_extpara keeps its own defaults.
ResinPara preparedResin()
{
    ResinPara resin;
    resin.property = BasicResinProperty;
    resin.slicepara = LumoraBasicResinMap.at("Kestrano Lumora Tovern");
    return resin;
}

// Moves members of all three parts away from their defaults, so that a member lost or reset on the
// way cannot pass for one that was kept. The layer number 4000000000 fits only an unsigned 32-bit
// field, and the name holds letters outside ASCII.
ResinPara fullResin()
{
    ResinPara r = preparedResin();
    r.property.name = "Grau ü";
    r.property.price = 39.9f;
    r.slicepara.bott_layers = 4000000000u;
    r.slicepara.gray_level = -3;
    r.slice_extpara.transition_layercount = 5;
    r.slice_extpara.multi_state_used = 1;
    r.slice_extpara.multi_state_paras.bott_1 = {1.5f, 0.25f, 3.75f};
    r.slice_extpara.multi_state_paras.normal_0 = {0.1f, 2.2f, 3.3f};
    return r;
}

} // namespace

class tst_ParameterRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultsHoldEveryPrinter();
    void resinTextChangesOnlyItsMembers();
    void stageWithoutHeightStaysAsItWas();
    void resinTextRoundTrips();
    void resinTextHasTheThreeParts();
    void layerRowsComeFromEveryKindOfElement();
    void layerListWithoutRowsIsNull();
    void countAndRowsAreIndependent();
    void layersAndPrintInfoRoundTrip();
    void nonObjectsAndBadTextChangeNothing_data();
    void nonObjectsAndBadTextChangeNothing();
};

void tst_ParameterRecords::defaultsHoldEveryPrinter()
{
    QCOMPARE(LumoraBasicResinMap.size(), size_t(17));
    // Each machine needs a resin row under the same name, because preparedResin and similar code
    // look the row up by printer name.
    for (int i = 0; i < LumoraMachineMap.size(); ++i)
        QVERIFY(LumoraBasicResinMap.count(LumoraMachineMap.at(i).name));
    const MachineSlicePara& custom = LumoraBasicResinMap.at(LumoraCutomMachine.name);
    QCOMPARE(custom.zup_height, 8.0f);
    const MachineSlicePara& hoplin = LumoraBasicResinMap.at("Kestrano Lumora Hoplin");
    QCOMPARE(hoplin.anti_count, 4);
    QCOMPARE(hoplin.zthick, 0.05f);
    QCOMPARE(LumoraBasicResinMap.at("Kestrano Lumora Pellin").exposure_time, 2.3f);
    QCOMPARE(QString::fromStdString(BasicResinProperty.name), QString("default_resin"));
    QCOMPARE(BasicResinProperty.price, 220.0f);
    QCOMPARE(BasicResinProperty.volume, 1000.0f);
}

void tst_ParameterRecords::resinTextChangesOnlyItsMembers()
{
    ResinPara resin = preparedResin();
    ResinPara expected = resin;
    // The same change is made by hand on a copy. Comparing the whole texts then shows any other
    // member that moved.
    expected.slicepara.exposure_time = 3;
    auto result = resin.fromJsonString(R"({"slicepara": {"exposure_time": 3}})");
    QCOMPARE(result.first, 0);
    QCOMPARE(resin.toJsonString(), expected.toJsonString());
}

void tst_ParameterRecords::stageWithoutHeightStaysAsItWas()
{
    ResinPara resin = fullResin();
    const std::string before = resin.toJsonString();
    // A stage counts only when it is an object with a "height". bott_1 has speeds but no height
    // and normal_1 is a bare number, so both are passed over and the call still succeeds.
    auto result = resin.fromJsonString(
        R"({"slice_extpara": {"multi_state_paras": {"bott_1": {"up_speed": 9, "down_speed": 9}, "normal_1": 4}}})");
    QCOMPARE(result.first, 0);
    QCOMPARE(resin.toJsonString(), before);

    // With all three members present the stage is taken over.
    QCOMPARE(resin.fromJsonString(R"({"slice_extpara": {"multi_state_paras": {"bott_0": {"height": 2, "up_speed": 3, "down_speed": 4}}}})").first, 0);
    QCOMPARE(resin.slice_extpara.multi_state_paras.bott_0.height, 2.0f);
    QCOMPARE(resin.slice_extpara.multi_state_paras.bott_0.down_speed, 4.0f);
}

void tst_ParameterRecords::resinTextRoundTrips()
{
    const ResinPara source = fullResin();
    ResinPara target;
    QCOMPARE(target.fromJsonString(source.toJsonString()).first, 0);
    QCOMPARE(target.toJsonString(), source.toJsonString());
    // Equal texts alone would also result if writing dropped a member on both sides, so some
    // values are checked directly as well.
    QCOMPARE(target.slicepara.bott_layers, 4000000000u);
    QCOMPARE(target.property.price, 39.9f);
    QCOMPARE(QString::fromStdString(target.property.name), QString("Grau ü"));
    QCOMPARE(target.slice_extpara.multi_state_paras.normal_0.up_speed, 2.2f);
}

void tst_ParameterRecords::resinTextHasTheThreeParts()
{
    auto parsed = nlohmann::json::parse(preparedResin().toJsonString());
    QCOMPARE(parsed.size(), size_t(3));
    QCOMPARE(parsed["property"].size(), size_t(6));
    QCOMPARE(parsed["slicepara"].size(), size_t(13));
    QCOMPARE(parsed["slice_extpara"]["multi_state_paras"].size(), size_t(4));
    // The parser marks a whole number without a sign as unsigned, so this fails if the value were
    // written as a fraction or negative.
    QVERIFY(parsed["slicepara"]["bott_layers"].is_number_unsigned());
    QCOMPARE(parsed["property"]["currency"].get<std::string>(), std::string("$"));
}

void tst_ParameterRecords::layerRowsComeFromEveryKindOfElement()
{
    MachineLayersPara layers;
    layers.count = 9;
    // Each array element makes one row. The empty object and the 5 give rows of zeros; the third
    // sets its layer_index and its unknown member is ignored. With no "count" in the text the 9
    // stays.
    auto result = layers.fromJsonString(R"({"paras": [{}, 5, {"layer_index": 7, "other": 1}]})");
    QCOMPARE(result.first, 0);
    QCOMPARE(layers.count, 9);
    QCOMPARE(layers.paras.size(), size_t(3));
    QCOMPARE(layers.paras[0].layer_index, 0);
    QCOMPARE(layers.paras[1].zup_height, 0.0f);
    QCOMPARE(layers.paras[2].layer_index, 7);
    QCOMPARE(layers.paras[2].exposure_time, 0.0f);

    // An object in place of the array has its values taken as rows. The JSON library keeps keys
    // sorted, so "a" comes before "b" whatever their order in the text.
    QCOMPARE(layers.fromJsonString(R"({"paras": {"b": {"layer_index": 2}, "a": {"layer_index": 1}}})").first, 0);
    QCOMPARE(layers.paras.size(), size_t(2));
    QCOMPARE(layers.paras[0].layer_index, 1); // object members in key order
    // A single plain value counts as one element: the two earlier rows are replaced by one.
    QCOMPARE(layers.fromJsonString(R"({"paras": "x"})").first, 0);
    QCOMPARE(layers.paras.size(), size_t(1));
    QCOMPARE(layers.fromJsonString(R"({"count": 1})").first, 0);
    QCOMPARE(layers.paras.size(), size_t(1)); // absent "paras" keeps the rows
}

void tst_ParameterRecords::layerListWithoutRowsIsNull()
{
    MachineLayersPara layers;
    layers.count = 3;
    auto parsed = nlohmann::json::parse(layers.toJsonString());
    // An empty list is written as null, not as an empty array. On reading, null clears the rows,
    // unlike an absent "paras", which keeps them.
    QVERIFY(parsed["paras"].is_null());
    MachineLayersPara back;
    back.paras.resize(4);
    QCOMPARE(back.fromJsonString(layers.toJsonString()).first, 0);
    QVERIFY(back.paras.empty());
    QCOMPARE(back.count, 3);
}

void tst_ParameterRecords::countAndRowsAreIndependent()
{
    MachineLayersPara layers;
    QCOMPARE(layers.fromJsonString(R"({"count": 10, "paras": [{"layer_index": 0}, {"layer_index": 1}]})").first, 0);
    // The count is taken as given and not derived from the rows: 10 stands beside two rows.
    QCOMPARE(layers.count, 10);
    QCOMPARE(layers.paras.size(), size_t(2));
}

void tst_ParameterRecords::layersAndPrintInfoRoundTrip()
{
    MachineLayersPara layers;
    layers.count = 2;
    layers.paras.push_back({0, 6.5f, 1.25f, 2.2f, 0.05f, 0.0f});
    layers.paras.push_back({1, 5.0f, 3.0f, 8.1f, 0.1f, 0.05f});
    MachineLayersPara layersBack;
    QCOMPARE(layersBack.fromJsonString(layers.toJsonString()).first, 0);
    QCOMPARE(layersBack.toJsonString(), layers.toJsonString());
    QCOMPARE(layersBack.paras[1].exposure_time, 8.1f);

    // 4294967295 is the largest value of an unsigned 32-bit field; passing through a signed type
    // would lose it.
    MachinePrintInfo info{4294967295u, 12.34f, 0.5f, "€"};
    MachinePrintInfo infoBack;
    QCOMPARE(infoBack.fromJsonString(info.toJsonString()).first, 0);
    QCOMPARE(infoBack.print_time, 4294967295u);
    QCOMPARE(infoBack.volume, 12.34f);
    QCOMPARE(QString::fromStdString(infoBack.currency), QString("€"));
    // Fixes the exact text: keys in alphabetical order, four spaces of indent, the currency as
    // plain UTF-8. 12.34 is held as a float and widened to double for writing, hence
    // 12.34000015258789, while 0.5 is exact in binary.
    QCOMPARE(QString::fromStdString(info.toJsonString()),
             QString("{\n    \"cost\": 0.5,\n    \"currency\": \"€\",\n    \"print_time\": 4294967295,\n"
                     "    \"volume\": 12.34000015258789\n}"));
}

void tst_ParameterRecords::nonObjectsAndBadTextChangeNothing_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    // Valid JSON that is not an object yields 0 and no change; text that does not parse yields -1.
    // The trailing "x" shows that the whole text must be JSON, not just its beginning.
    for (const char* record : {"resin", "layers", "print"}) {
        const QString r = record;
        QTest::newRow(qPrintable(r + " array")) << r << "[1, 2]" << 0;
        QTest::newRow(qPrintable(r + " string")) << r << "\"x\"" << 0;
        QTest::newRow(qPrintable(r + " open brace")) << r << "{" << -1;
        QTest::newRow(qPrintable(r + " trailing text")) << r << "{} x" << -1;
    }
    // A member of the wrong type refuses the whole text, also what came first.
    QTest::newRow("resin mistyped") << "resin" << R"({"property": {"name": "n", "price": "dear"}})" << -1;
    // A stage that has a height must bring both speeds as well. The zthick before it is valid, yet
    // must not be kept when the stage fails.
    QTest::newRow("resin stage without speeds")
        << "resin" << R"({"slicepara": {"zthick": 1}, "slice_extpara": {"multi_state_paras": {"bott_0": {"height": 1}}}})"
        << -1;
    QTest::newRow("layers mistyped") << "layers" << R"({"count": 1, "paras": [{"zup_height": []}]})" << -1;
    QTest::newRow("print mistyped") << "print" << R"({"volume": 1, "currency": 5})" << -1;
    // A number its integer field cannot hold is refused, not cut or wrapped.
    QTest::newRow("layers count beyond 32 bits") << "layers" << R"({"count": 4294967297})" << -1;
    // Wrapped into the unsigned field, -1 would become 4294967295 layers.
    QTest::newRow("resin bottom layers below zero") << "resin" << R"({"slicepara": {"bott_layers": -1}})" << -1;
    // Cut to a whole number, 1.5 would pass as 1.
    QTest::newRow("print time a fraction") << "print" << R"({"print_time": 1.5})" << -1;
    QTest::newRow("layer index a fraction") << "layers" << R"({"paras": [{"layer_index": 0.5}]})" << -1;
}

void tst_ParameterRecords::nonObjectsAndBadTextChangeNothing()
{
    QFETCH(QString, record);
    QFETCH(QString, text);
    QFETCH(int, code);
    const std::string input = text.toStdString();

    // The records start from values of their own, so that being left alone can be told from being
    // reset to defaults.
    ResinPara resin = fullResin();
    MachineLayersPara layers;
    layers.count = 4;
    layers.paras.resize(2);
    MachinePrintInfo info{7, 2, 3, "$"};

    // A generic lambda serves the three types, which offer the same two calls. QCOMPARE returns
    // only from the lambda on failure, so no further checks may follow the calls below that rely
    // on it.
    auto check = [&](auto& target) {
        const std::string before = target.toJsonString();
        auto result = target.fromJsonString(input);
        QCOMPARE(result.first, code);
        QCOMPARE(target.toJsonString(), before);
        if (code == 0)
            QCOMPARE(QString::fromStdString(result.second), QString("success"));
    };
    if (record == "resin")
        check(resin);
    else if (record == "layers")
        check(layers);
    else
        check(info);
}

QTEST_APPLESS_MAIN(tst_ParameterRecords)
#include "tst_ParameterRecords.moc"
