// The font numbers fixed once: permission words of fsType values, status conventions, and the
// host technology of each engine type.
#include <gtest/gtest.h>

#include "host/FontNumbers.h"

namespace fonttest {
namespace {

using fontnum::EngineType;
using fontnum::HostTechnology;

struct FsTypeCase {
  uint16 fsType;
  uint32 word;
  bool unrestricted;
};

TEST(FontNumbersTest, PermissionWordOfFsType) {
  // The usage gives the embedding, editing and installing bits (the least restrictive usage bit
  // wins); bits 8 and 9 clear subsetting and outlines.
  const FsTypeCase cases[] = {
      {0x0000, 0x1F, true},  {0x0001, 0x1F, true},  {0x0002, 0x06, false}, {0x0004, 0x07, true},
      {0x0008, 0x0F, true},  {0x0006, 0x07, true},  {0x000E, 0x0F, true},  {0x0100, 0x1D, false},
      {0x0200, 0x1B, false}, {0x0302, 0x00, false}, {0x0304, 0x01, false}, {0xFFFF, 0x09, false},
  };
  for (const FsTypeCase& c : cases) {
    SCOPED_TRACE(c.fsType);
    EXPECT_EQ(fontnum::PermissionWordOfFsType(c.fsType), c.word);
    EXPECT_EQ(fontnum::IsUnrestricted(c.word), c.unrestricted);
  }
  EXPECT_TRUE(fontnum::IsUnrestricted(fontnum::kAllPermissions));
}

struct StatusCase {
  int32 status;
  bool installed, missing;
  fontnum::EngineStatus engine;
};

TEST(FontNumbersTest, StatusConventions) {
  // 1 is installed and available to the engine; 17 is installed for the package's count but
  // missing for the preflight (bit 0x10); 2 is missing everywhere.
  const StatusCase cases[] = {
      {1, true, false, fontnum::EngineStatus::kAvailable},
      {17, false, true, fontnum::EngineStatus::kSubstituted},
      {2, false, true, fontnum::EngineStatus::kMissing},
      {0, false, false, fontnum::EngineStatus::kMissing},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(fontnum::IsFontStatusInstalled(c.status), c.installed);
    EXPECT_EQ(fontnum::IsFontStatusMissing(c.status), c.missing);
    EXPECT_EQ(fontnum::EngineStatusOf(c.status), c.engine);
  }
  EXPECT_EQ(fontnum::kFontStatusStyleSubstituted, 17);
  EXPECT_EQ(int32(fontnum::EngineStatus::kAvailable), 0);
}

TEST(FontNumbersTest, EngineTypesAndHostTechnologies) {
  // Type + 1 is the drawn-text code; the host technology is the package's code of the same kind.
  const std::pair<EngineType, HostTechnology> cases[] = {
      {EngineType::kType1, HostTechnology::kType1},
      {EngineType::kTrueType, HostTechnology::kTrueType},
      {EngineType::kCID, HostTechnology::kCID},
      {EngineType::kComposite, HostTechnology::kComposite},
      {EngineType::kBitmap, HostTechnology::kUnknown},
      {EngineType::kOpenTypeCFF, HostTechnology::kOpenTypeCFF},
      {EngineType::kOpenTypeCID, HostTechnology::kOpenTypeCID},
      {EngineType::kOpenTypeTrueType, HostTechnology::kOpenTypeTrueType},
      {EngineType::kType3, HostTechnology::kUnknown},
      {EngineType::kOther, HostTechnology::kUnknown},
  };
  for (int32 i = 0; i < fontnum::kEngineTypeCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int32(cases[i].first), i);
    EXPECT_EQ(fontnum::HostTechnologyOf(cases[i].first), cases[i].second);
  }
  EXPECT_EQ(int8(HostTechnology::kOpenTypeCFF), 6);
  EXPECT_TRUE(fontnum::IsEmbeddingForbidden(3));
  EXPECT_TRUE(fontnum::IsEmbeddingForbidden(5));
  EXPECT_FALSE(fontnum::IsEmbeddingForbidden(2));
}

}  // namespace
}  // namespace fonttest
