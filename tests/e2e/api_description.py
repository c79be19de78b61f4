"""Checks real answers against docs/openapi.yaml, and fills in nothing that an answer leaves out.

The harness passes every answer that a test gets through `check`. The route of a request is found
as the server finds it: the first operation of its method whose "x-route" expression matches the
whole path and, where it captures an id, captures a text that is not empty. An answer must have a
status that the operation lists, and a Content-Type that the response gives with a body of the
described form. An answer without Content-Type has no body, and its response describes none or says
when it has "no body". A path that leaves a parameter of an operation empty is no route, but names
that operation to a client of the document: its answer, 404 without a body, is one that the
operation's 404 response describes. An object of an answer may hold only the members that its
schema names, unless the schema says otherwise.

A request that is answered with success must have path parameters of the described form, percent
codes decoded, and a body that its operation describes, if the operation reads one: a JSON body of
the described form, or none where it need not have one. An object of a request may hold members
that its schema does not name, unless the schema says otherwise, as in JSON Schema.
"""

import json
import pathlib
import re
import urllib.parse

import jsonschema
import yaml

DOCUMENT = pathlib.Path(__file__).resolve().parents[2] / "docs/openapi.yaml"
METHODS = ("get", "put", "post", "delete", "patch")
# The server's own answers, given before it finds a route; every operation lists them.
SERVER_ANSWERS = ("400", "413", "431", "501", "503")


def _close(schema):
    """Refuses the members that an object schema does not name, unless it says what to do with
    them itself."""
    if not isinstance(schema, dict):
        return
    for key in ("oneOf", "anyOf", "allOf", "prefixItems"):
        for part in schema.get(key, []):
            _close(part)
    for key in ("items", "additionalProperties", "not"):
        _close(schema.get(key))
    for part in schema.get("properties", {}).values():
        _close(part)
    kind = schema.get("type")
    is_object = "properties" in schema or kind == "object" or (
        isinstance(kind, list) and "object" in kind)
    if is_object and "additionalProperties" not in schema:
        schema.setdefault("unevaluatedProperties", False)


def _load():
    document = yaml.safe_load(DOCUMENT.read_text())
    # The schemas refer to each other as the document lays them out; a schema of its own has them
    # under "$defs".
    text = json.dumps(document).replace('"#/components/schemas/', '"#/$defs/')
    document = json.loads(text)
    definitions = document["components"]["schemas"]
    request_definitions = json.loads(json.dumps(definitions))
    for schema in definitions.values():
        _close(schema)
    routes = []
    for path, item in document["paths"].items():
        expression = re.compile(item["x-route"])
        for method in METHODS:
            if method in item:
                routes.append((method.upper(), expression, path, item[method]))
    # The server tries the literal routes first, as "activities/current" before
    # "activities/([^/]*)".
    routes.sort(key=lambda route: route[1].groups > 0)
    return document, definitions, request_definitions, routes


_DOCUMENT, _DEFINITIONS, _REQUEST_DEFINITIONS, _ROUTES = _load()


def _resolve(node):
    while "$ref" in node:
        name = node["$ref"].removeprefix("#/components/responses/")
        node = _DOCUMENT["components"]["responses"][name]
    return node


def _match(route, method, path, empty=False):
    """The match of the route's expression, or None where the route does not take the request:
    unless `empty`, where it captures an empty text."""
    match = route[0] == method.upper() and route[1].fullmatch(path)
    if not match or (not empty and any(group == "" for group in match.groups())):
        return None
    return match


def _find(method, target, empty=False):
    path = target.split("?", 1)[0]
    return next((route for route in _ROUTES if _match(route, method, path, empty)), None)


def find_operation(method, target):
    """The operation that serves a request, or None."""
    route = _find(method, target)
    return route and route[3]


def find_path(method, target):
    """The path of the document that serves a request, or None."""
    route = _find(method, target)
    return route and route[2]


def find_route(method, target):
    """The expression of the route that serves a request, or None."""
    route = _find(method, target)
    return route and route[1].pattern


def _validate(schema, value, where):
    schema = json.loads(json.dumps(schema))
    _close(schema)
    try:
        jsonschema.Draft202012Validator({"$defs": _DEFINITIONS, **schema}).validate(value)
    except jsonschema.ValidationError as error:
        raise AssertionError(f"{where}: the body does not fit the description: {error.message}\n"
                             f"at {list(error.absolute_path)}\n{value!r}") from None


def resolve_parameter(node):
    """The parameter that a parameter of an operation refers to."""
    return _DOCUMENT["components"]["parameters"][node["$ref"].rsplit("/", 1)[1]] \
        if "$ref" in node else node


def _parameters_fit(method, target):
    """Whether the path parameters of the request have the described form."""
    route = _find(method, target)
    if route is None:
        return True
    texts = _match(route, method, target.split("?", 1)[0]).groups()
    described = path_parameters(route[3])
    return all(parameter_fits(parameter, urllib.parse.unquote(text, errors="surrogateescape"))
               for parameter, text in zip(described, texts, strict=True))


def parameter_fits(parameter, text):
    """Whether the text has the form that the parameter of an operation describes."""
    schema = resolve_parameter(parameter)["schema"]
    return jsonschema.Draft202012Validator({"$defs": _REQUEST_DEFINITIONS, **schema}).is_valid(text)


def request_fits(method, target, body):
    """Whether the description of the route takes the request's path parameters and its body: None
    for none, otherwise the JSON value, or the text or bytes that are sent."""
    if not _parameters_fit(method, target):
        return False
    described = (find_operation(method, target) or {}).get("requestBody")
    if not described:
        return True  # The route reads no body.
    if body in (None, "", b""):
        return not described.get("required")
    if isinstance(body, (str, bytes)):
        try:
            body = json.loads(body)
        except ValueError:
            return False
    schema = described["content"]["application/json"]["schema"]
    validator = jsonschema.Draft202012Validator({"$defs": _REQUEST_DEFINITIONS, **schema})
    return validator.is_valid(body)


def is_server_answer(status, content_type, text):
    """Whether the answer is one that the server may give to any request before it finds a route."""
    return str(status) in SERVER_ANSWERS and content_type is None and not text


def operations():
    """(method, path, operation) of each operation of the document."""
    return [(method, path, operation) for method, _, path, operation in _ROUTES]


def path_parameters(operation):
    """The parameters of the operation that lie in its path."""
    return [parameter for parameter in operation.get("parameters", [])
            if resolve_parameter(parameter)["in"] == "path"]


def with_parameters_empty():
    """(method, target) of each operation with a parameter in its path, that parameter left empty."""
    return [(method, re.sub(r"{\w+}", "", path)) for method, path, operation in operations()
            if path_parameters(operation)]


def admits_no_body(response):
    """Whether the response of an operation describes an answer without a body: it describes no
    body, or says when it has none."""
    response = _resolve(response)
    return not response.get("content") or "no body" in response["description"]


def resolve(response):
    """The response that a response of an operation refers to."""
    return _resolve(response)


def check_accepted(method, target, body, status):
    """Raises AssertionError when a request answered with success has path parameters or a body
    that the description of its route refuses."""
    if 200 <= status < 300 and not request_fits(method, target, body):
        raise AssertionError(f"{method} {target} answered {status}, but the description refuses "
                             f"its path or its body:\n{body!r}")


def check(method, target, status, content_type, text):
    """Raises AssertionError when the answer contradicts the description of its route."""
    where = f"{method} {target} answered {status}"
    operation = method and find_operation(method, target)
    if not operation:
        if is_server_answer(status, content_type, text):
            return
        assert (status, content_type, text) == (404, None, ""), \
            f"{where} with {content_type!r}, but no route takes it:\n{text}"
        named = method and _find(method, target, empty=True)
        if named:
            response = named[3]["responses"].get("404")
            assert response and admits_no_body(response), \
                f"{where} without a body, which {method} {named[2]} does not describe"
        return
    responses = operation["responses"]
    response = responses.get(str(status)) or responses.get("default")
    if response is None:
        raise AssertionError(f"{where}, which the description does not list:\n{text}")
    response = _resolve(response)
    if content_type is None:
        assert not text, f"{where} with a body but without Content-Type:\n{text}"
        assert admits_no_body(response), f"{where} without Content-Type or body"
        return
    media = content_type.split(";")[0].strip()
    content = response.get("content", {})
    if media not in content:
        raise AssertionError(f"{where} as {media!r}, but the description gives {list(content)}")
    schema = content[media].get("schema", {})
    _validate(schema, json.loads(text) if media == "application/json" else text, where)


def _served(serverless):
    mode = "serverless" if serverless else "agent-core"
    return [route for route in _ROUTES if route[3].get("x-mode", mode) == mode]


def described_routes(serverless):
    """(method, expression, whether it takes a token) of each operation served in the mode."""
    return [(method, expression.pattern, operation.get("security") != [])
            for method, expression, _, operation in _served(serverless)]


def described_paths(serverless):
    """(method, path) of each operation served in the mode."""
    return [(method, path) for method, _, path, _ in _served(serverless)]
