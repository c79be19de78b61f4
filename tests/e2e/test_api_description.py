"""docs/openapi.yaml describes each route of the plug-in, and nothing else.

That the answers fit it is checked by every other test, through the harness.
"""

import pathlib
import re
import unittest

import api_description

ROUTE_TABLE = pathlib.Path(__file__).resolve().parents[2] / "src/plugin/routes.cpp"
_ROW = re.compile(r'^\s*\{(Get|Put|Post|Delete|Patch),\s*"([^"]+)"', re.MULTILINE)


def registered_routes():
    """(method, expression) of each row of the route table."""
    return [(method.upper(), expression)
            for method, expression in _ROW.findall(ROUTE_TABLE.read_text())]


class Description(unittest.TestCase):
    def test_each_route_is_described_once_and_nothing_else_is(self):
        routes = registered_routes()
        self.assertEqual(len(routes), 43)
        claimed = []
        for method, path in api_description.described_operations():
            # The server matches expressions against the whole path, in the table's order.
            sample = re.sub(r"{\w+}", "ID", path)
            route = next((route for route in routes if route[0] == method
                          and re.fullmatch(route[1].rstrip("$"), sample)), None)
            self.assertIsNotNone(route, f"no route serves {method} {path}")
            claimed.append(route)
        self.assertCountEqual(claimed, routes)

    def test_an_answer_that_contradicts_the_description_is_caught(self):
        check = api_description.check
        check("GET", "/api/zqm/tenant_settings/enhanced_security", 200, "application/json",
              '{"enabled": true}')
        check("GET", "/api/zqm/nowhere", 404, None, "")
        wrong = [
            ("GET", "/api/zqm/tenant_settings/enhanced_security", 200, "application/json",
             '{"enabled": "yes"}'),
            ("GET", "/api/zqm/tenant_settings/enhanced_security", 418, "application/json", "{}"),
            ("GET", "/api/zqm/tenant_settings/enhanced_security", 200, "text/plain", "true"),
            ("DELETE", "/api/zqm/dwip", 200, "application/json", "{}"),
            ("GET", "/api/zqm/backup/plans/x", 404, "application/json", '{"serCode": "1"}'),
        ]
        for row in wrong:
            with self.subTest(row):
                with self.assertRaises(AssertionError):
                    check(*row)


if __name__ == "__main__":
    unittest.main()
