// Writes the seeds of fuzz_sql_parse: the texts that the parser and
// unparser make of the queries the design views compose and read, one of
// each construct of the grammar. Usage: make_sql_parse_seeds <folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "SeedWriter.h"
#include "vrnconn/VrnParseNode.h"
#include "vrnconn/VrnStatus.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const char* const queries[] = {
        "SELECT * FROM EMP",
        "SELECT E.NAME FROM EMP E WHERE E.SAL > 1000 ORDER BY E.NAME DESC",
        "SELECT * FROM A, B WHERE A.X = B.Y AND (A.Z = 1 OR A.Z = 2)",
        "SELECT NAME FROM SCOTT.EMP AS E WHERE NAME LIKE 'M%' ESCAPE '\\' ORDER BY 1 ASC, NAME",
        "SELECT DISTINCT D.*, COUNT(*), SUM(DISTINCT SAL) AS S FROM DEPT D GROUP BY D.DNAME HAVING COUNT(*) > 1",
        "SELECT A FROM T WHERE A IN (1, 2.5, 'x') AND B BETWEEN ? AND :hi OR C IS NOT NULL",
        "SELECT A FROM T WHERE EXISTS (SELECT 1 FROM U WHERE U.A = T.A) AND NOT (A || 'b') <> -(B * 2 / 3E1)",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* q : queries) {
        VrnStatus status;
        auto tree = VrnParseSql(String(q), status);
        if (!tree) {
            std::fprintf(stderr, "does not parse: %s\n", q);
            return 1;
        }
        const String text = VrnUnparseSql(*tree);
        seeds.emplace_back(text.GetStr(), text.GetStr() + text.Len());
    }
    return WriteSeeds(argv[1], seeds);
}
