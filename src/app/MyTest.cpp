/*
 * Creates the single MyTest on first use; its operation ignores its arguments.
 */
#include "app/MyTest.h"

MyTest* MyTest::getInstance()
{
    static MyTest* instance = new MyTest();
    return instance;
}

void MyTest::doOperation(QString, QString, QString) {}
