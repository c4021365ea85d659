#pragma once

#include <QString>

// Where the maker's web services are and how they identify themselves; all
// of it comes from the settings store. Nothing is sent unless the user has
// turned the services on.
class WebServiceSettings
{
public:
    static const char* const enabledKey;
    static const char* const updateBaseKey;
    static const char* const advertBaseKey;
    static const char* const accountBaseKey;
    static const char* const loginSiteKey;
    static const char* const softwareIdKey;
    static const char* const versionKey;
    static const char* const userAgentKey;
    static const char* const subjectNameKey;
    static const char* const issuerUnitKey;
    static const char* const caFileKey;

    static bool enabled();
    static QString updateBase();
    static QString advertBase();
    static QString accountBase();
    static QString loginSite();
    static QString softwareId();
    static QString version();
    static QString userAgent();
    // The names the services' certificate must carry.
    static QString subjectName();
    static QString issuerUnit();
    // Further certificate authorities to trust (a PEM file), beside the
    // system's.
    static QString caFile();

private:
    static QString value_(const char* key, const char* fallback);
};
