#pragma once

// What the two-factor codes say to the user, in one place.

#include "otp/TotpUri.h"
#include "otp/qr/QrReader.h"

namespace kavelmark
{

inline constexpr const char* kTotpCaption = "Zwei-Faktor-Code";

// The category that holds two-factor secrets, added the first time one is added. Its texts are
// code page 1252 bytes, as every record's ("\xFC" is "ü").
inline constexpr const char* kTotpCategoryName = "Zwei-Faktor";
inline constexpr const char* kTotpAccountLabel = "Konto";
inline constexpr const char* kTotpSecretLabel = "Schl\xFCssel (*)";
inline constexpr const char* kTotpIssuerLabel = "Aussteller";

// Why a key URI is refused (UTF-8).
inline const char* TotpUriErrorText(TotpUriError error)
{
    switch (error)
    {
    case TotpUriError::None:
        return "";
    case TotpUriError::NotKeyUri:
        return "Der Text ist kein Zwei-Faktor-Schlüssel: Er muss mit \"otpauth://totp/\" beginnen.";
    case TotpUriError::NotTimeBased:
        return "Der Schlüssel ist nicht zeitbasiert (\"otpauth://totp/\"): Zählerbasierte Codes werden nicht "
               "unterstützt.";
    case TotpUriError::TooLong:
        return "Der Zwei-Faktor-Schlüssel ist zu lang.";
    case TotpUriError::BadEncoding:
        return "Der Zwei-Faktor-Schlüssel enthält ungültige Zeichen oder eine fehlerhafte %-Kodierung.";
    case TotpUriError::LabelTooLong:
        return "Der Name des Kontos oder des Ausstellers ist zu lang (höchstens 1024 Zeichen).";
    case TotpUriError::MissingSecret:
        return "Dem Zwei-Faktor-Schlüssel fehlt das Geheimnis (\"secret=\").";
    case TotpUriError::BadSecret:
        return "Das Geheimnis (\"secret=\") ist kein gültiges Base32 (Buchstaben A-Z und Ziffern 2-7).";
    case TotpUriError::BadDigits:
        return "Die Stellenzahl (\"digits=\") muss 6, 7 oder 8 sein.";
    case TotpUriError::BadPeriod:
        return "Die Gültigkeitsdauer (\"period=\") muss zwischen 1 und 3600 Sekunden liegen.";
    case TotpUriError::UnknownAlgorithm:
        return "Das Verfahren (\"algorithm=\") ist unbekannt: Möglich sind SHA1, SHA256 und SHA512.";
    case TotpUriError::RepeatedParameter:
        return "Ein Parameter des Zwei-Faktor-Schlüssels steht doppelt darin.";
    }
    return "";
}

// Why a picture gives no key (UTF-8).
inline const char* QrReadErrorText(QrReadError error)
{
    switch (error)
    {
    case QrReadError::None:
        return "";
    case QrReadError::NoCode:
        return "Im Bild wurde kein QR-Code gefunden.";
    case QrReadError::SeveralCodes:
        return "Im Bild sind mehrere QR-Codes: Bitte ein Bild mit genau einem Code wählen.";
    case QrReadError::BadImage:
        return "Das Bild konnte nicht gelesen werden.";
    }
    return "";
}

inline constexpr const char* kTotpNotStorableText =
    "Der Zwei-Faktor-Schlüssel enthält Zeichen, die in der Passwortdatei nicht gespeichert werden können.";

// The window's texts (UTF-8). The code shows in place of its key's mask: %1 the code, %2 the
// seconds until the next one.
inline constexpr const char* kTotpCodeShownText = "%1 (noch %2 s)";
inline constexpr const char* kTotpCopiedName = "Code";
inline constexpr const char* kTotpCopyItem = "Code kopieren";
inline constexpr const char* kTotpNoCodeText = "Der gewählte Eintrag hat keinen Zwei-Faktor-Schlüssel.";
inline constexpr const char* kTotpImageTitle = "Bild mit QR-Code öffnen";
inline constexpr const char* kTotpImageFilter = "Bilder (*.png *.jpg *.jpeg *.bmp *.gif *.pbm *.pgm *.ppm)";

} // namespace kavelmark
