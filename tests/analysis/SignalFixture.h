/*
 * Gives the analysis tests one DBC text and two helpers. LoadDbc reads DBC text into a new
 * database that formats numbers with a point. Frame builds a telegram from an identifier and raw
 * bytes. VehicleDbc holds Intel unsigned engine signals with a value table for Gear, a Motorola
 * signed steering angle and a 32-bit float temperature.
 */
#pragma once
// A small DBC database the analysis tests decode with: an engine message with a value
// table, a Motorola steering angle, a float temperature, and telegrams built from bytes.

#include "platform/Locale.h"
#include "store/ListEntry.h"
#include "symbols/SymbolDatabase.h"
#include "symbols/SymbolFileKinds.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace canrx::test {

inline const FixedLocaleFormat& PointLocale()
{
    // Built once on first call; every database LoadDbc creates is given this same object.
    static const FixedLocaleFormat locale('.');
    return locale;
}

inline constexpr const char* VehicleDbc =
    "VERSION \"\"\n\nBU_: Ecu\n\n"
    "BO_ 256 Engine: 8 Ecu\n"
    " SG_ EngineSpeed : 0|16@1+ (0.25,0) [0|16383] \"rpm\" Ecu\n"
    " SG_ Gear : 16|4@1+ (1,0) [0|15] \"\" Ecu\n"
    " SG_ Torque : 24|16@1- (0.5,0) [0|0] \"Nm\" Ecu\n\n"
    "BO_ 512 Steering: 8 Ecu\n"
    " SG_ SteeringAngle : 7|16@0- (0.1,0) [0|0] \"deg\" Ecu\n\n"
    "BO_ 768 Climate: 8 Ecu\n"
    " SG_ Temperature : 0|32@1- (1,0) [0|0] \"degC\" Ecu\n\n"
    "SIG_VALTYPE_ 768 Temperature : 1;\n"
    "VAL_ 256 Gear 0 \"P\" 1 \"R\" 2 \"N\" 3 \"D\" ;\n";

inline std::shared_ptr<SymbolDatabase> LoadDbc(const std::string& text)
{
    auto database = std::make_shared<SymbolDatabase>(PointLocale());
    SymbolFileSideData side;
    const Result read = ReadDbcText(text, *database, side);
    // gtest's ASSERT cannot be used in a function that returns a value, so a failed read is only
    // recorded and the database is returned anyway.
    EXPECT_TRUE(read.Ok()) << read.Message();
    return database;
}

inline ListEntry Frame(uint32_t identifier, std::initializer_list<uint8_t> bytes, uint8_t channel = 0)
{
    ListEntry telegram;
    telegram.identifier = identifier;
    // The byte count becomes the dlc; data bytes past the list keep whatever a default ListEntry
    // holds.
    telegram.dlc = static_cast<uint8_t>(bytes.size());
    std::size_t i = 0;
    for (const uint8_t byte : bytes)
        telegram.data[i++] = byte;
    telegram.channel = channel;
    return telegram;
}

} // namespace canrx::test
