#pragma once

// The 3D mouse's sensor and navigation settings. Only the sensor values
// (translation and rotation on, speed) change what the mouse does; the
// navigation values are kept and handed back.
class MouseParameters
{
public:
    enum Speed { Low = 0, Middle = 1, High = 2 };

    bool isTranslationOn() const { return translationOn_; }
    bool isRotationOn() const { return rotationOn_; }
    int speed() const { return speed_; }
    void setTranslationOn(bool on) { translationOn_ = on; }
    void setRotationOn(bool on) { rotationOn_ = on; }
    void setSpeed(int value) { speed_ = value; }

    int navValue1() const { return navigation1_; }
    int navValue2() const { return navigation2_; }
    int navValue3() const { return navigation3_; }
    bool navValue4() const { return navigation4_; }
    void setNavValue4(bool value) { navigation4_ = value; }
    void setNavValue1(int value) { navigation1_ = value; }
    // The value 2 is refused while the current value is 0.
    void setNavValue2(int value);
    void setNavValue3(int value) { navigation3_ = value; }

private:
    int navigation1_ = 0;
    int navigation2_ = 1;
    int navigation3_ = 1;
    bool navigation4_ = true;
    bool translationOn_ = true;
    bool rotationOn_ = true;
    int speed_ = Low;
};
