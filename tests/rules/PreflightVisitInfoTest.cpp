// Tests of the visit information: the options it hands on, the records it creates for the visited
// object and node, and the record table that exists only once a record was made.
#include <gtest/gtest.h>

#include "RulesTestSession.h"
#include "engine/IPreflightOptions.h"
#include "engine/IPreflightResultRecord.h"
#include "engine/IPreflightResultRecordTable.h"
#include "rules/PreflightVisitInfo.h"

namespace {

using namespace rulestest;

class PreflightVisitInfoTest : public RulesTest {
 protected:
  std::vector<std::string> ExtraDefinitionFiles() const override { return {"results.json"}; }
};

TEST_F(PreflightVisitInfoTest, RecordsCarryTheObjectAndNodeAndGatherInOneTable) {
  // Each record names the visited object and its node and joins the one table of the visit.
  const uint32 uid = 42;
  const PreflightObjectID object(ClassID{80388}, 1, sizeof(uid), &uid);
  PreflightVisitInfo visit(object, 7, SessionOptions());
  EXPECT_EQ(*visit.GetObjectID(), object);
  InterfacePtr<IPreflightOptions> options(visit.QueryProcessOptions());
  EXPECT_EQ(options.get(), SessionOptions().get());
  EXPECT_FALSE(InterfacePtr<IPreflightResultRecordTable>(visit.QueryRecordTable()));
  InterfacePtr<IPreflightResultRecord> first(visit.CreateResultRecord());
  InterfacePtr<IPreflightResultRecord> second(visit.CreateResultRecord());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetObjectID(), object);
  EXPECT_EQ(first->GetObjectNode(), 7u);
  InterfacePtr<IPreflightResultRecordTable> table(visit.QueryRecordTable());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->GetCount(), 2);
}

TEST_F(PreflightVisitInfoTest, AnObjectNoModelCanMakeIsNil) {
  // Without an object model that knows the object, QueryObject answers nil, also when asked again.
  PreflightVisitInfo visit(PreflightObjectID(ClassID{80388}, 1, 0, nullptr), 1, nullptr);
  EXPECT_EQ(visit.QueryObject(), nullptr);
  EXPECT_EQ(visit.QueryObject(), nullptr);
  EXPECT_FALSE(InterfacePtr<IPreflightOptions>(visit.QueryProcessOptions()));
}

}  // namespace
